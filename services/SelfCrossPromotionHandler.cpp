#include "services/SelfCrossPromotionHandler.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <system_error>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextFile.h"
#include "platform/web/WebRequests.h"
#include "services/RoutineResult.h"
#include "services/SelfCrossPromoUtils.h"

namespace tr {

bool SelfCrossPromotionHandler::_updatesChecked = false;

namespace {

constexpr const char* kPlayHandler = "SelfCrossPromotionHandler.OpenStorePage";

std::string string_member(const nlohmann::json& node, const char* name) {
  const auto it = node.find(name);
  if (it == node.end() || !it->is_string()) {
    throw std::runtime_error(std::string("an app's \"") + name + "\" is missing or not a string");
  }
  return it->get<std::string>();
}

// Waits for a GET to finish; the web service marks it done in a frame's poll.
Routine await_request(std::shared_ptr<const WebRequest> request) {
  while (!request->done()) {
    co_await next_frame();
  }
}

WebRequests* web_service() { return Runtime::has_current() ? Runtime::current().system<WebRequests>() : nullptr; }

// Runs `work` on the web service's worker and waits for it, so a frame never pays for a
// cache write, a descriptor parse or an icon decode; without a service it runs here.
// `work` holds what it reads and writes by value: this routine may end first. Callers
// name the routine before awaiting it: the compiler mishandles a capturing lambda that
// is a temporary of the co_await expression itself (its captures end twice).
Routine off_frame(std::function<void()> work) {
  WebRequests* web = web_service();
  if (web == nullptr) {
    work();
    co_return;
  }
  std::shared_ptr<const WebJob> job = web->run_off_frame(std::move(work));
  while (!job->done()) {
    co_await next_frame();
  }
}

// What a cache write left, read once its job is done.
struct Written {
  bool ok = false;
  std::string error;
};

std::shared_ptr<const WebRequest> start_get(const std::string& url, std::size_t max_bytes, std::string& error) {
  WebRequests* web = web_service();
  if (web == nullptr) {
    error = "the game runs no web service";
    return nullptr;
  }
  return web->get(url, max_bytes);
}

}  // namespace

void SelfCrossPromotionHandler::describe(Describe<SelfCrossPromotionHandler>& d) {
  d.name("SelfCrossPromotionHandler");
  d.field("logOn", &SelfCrossPromotionHandler::logOn);
  d.field("configFileUrl", &SelfCrossPromotionHandler::configFileUrl);
  d.field("PromoImage", &SelfCrossPromotionHandler::PromoImage);
  d.field("PlayBtn", &SelfCrossPromotionHandler::PlayBtn);
  d.field("OkBtn", &SelfCrossPromotionHandler::OkBtn);
  d.field("PromoWindow", &SelfCrossPromotionHandler::PromoWindow);
  d.field("randomNumberofApps", &SelfCrossPromotionHandler::randomNumberofApps);
  d.field("id", &SelfCrossPromotionHandler::id);
  d.handler("OpenStorePage", &SelfCrossPromotionHandler::OpenStorePage);
}

SelfCrossPromotionHandler::SelfCrossPromotionHandler() {
  // The descriptor's address is a setting of the build (--setting configFileUrl=...).
  if (Runtime::has_current()) {
    configFileUrl = Runtime::current().build_settings().get("configFileUrl");
    pick_.seed(Runtime::current().random()());
  }
}

void SelfCrossPromotionHandler::info(const std::string& line) const {
  if (logOn) {
    log_info(line);
  }
}

void SelfCrossPromotionHandler::on_start() {
  if (SelfCrossPromoUtils::GetSettingsFilePath().empty()) {
    // A replay keeps no files: nothing to cache into, so nothing is fetched.
    info("SelfCrossPromo: this run keeps no files; the catalogue is not fetched");
    return;
  }
  if (SelfCrossPromoUtils::ConfigFileExists()) {
    loadConfig();
    if (_currentDesc) {
      start_routine(updateUI(false));
    } else {
      // A cache that does not parse would block the catalogue for good: it is set
      // aside (kept for a look) and the catalogue is fetched as on a first start.
      const std::filesystem::path cache = SelfCrossPromoUtils::GetSettingsFilePath();
      std::filesystem::path aside = cache;
      aside += ".broken";
      std::error_code ec;
      std::filesystem::rename(cache, aside, ec);
      if (ec) {
        std::filesystem::remove(cache, ec);
      }
      report_error("SelfCrossPromo", "the cached descriptor does not parse; set aside as ", aside.filename().string());
      if (!_updatesChecked) {
        checkForUpdates();
      }
    }
  } else {
    checkForUpdates();
  }
  info("SelfCrossPromo: data path: " + SelfCrossPromoUtils::GetSettingsFilePath().string());
}

AppItem SelfCrossPromotionHandler::parseItem(const nlohmann::json& node) {
  if (!node.is_object()) {
    throw std::runtime_error("an app of the list is not an object");
  }
  return AppItem{string_member(node, "AppTitle"), string_member(node, "IconUrl"), string_member(node, "Id")};
}

std::optional<CrossPromoDescriptor> SelfCrossPromotionHandler::parseResponse(std::string_view text) {
  CrossPromoDescriptor descriptor;
  try {
    const nlohmann::json root = nlohmann::json::parse(text.begin(), text.end());
    if (!root.is_object()) {
      throw std::runtime_error("the descriptor is not a JSON object");
    }
    const auto version = root.find(KEY_VERSION);
    if (version == root.end() || !version->is_number_integer()) {
      throw std::runtime_error("\"Version\" is missing or not an integer");
    }
    const bool fits = version->is_number_unsigned()
                          ? version->get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max()
                          : version->get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                                version->get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
    if (!fits) {
      throw std::runtime_error("\"Version\" does not fit in 32 bits");
    }
    descriptor.Version = static_cast<std::int32_t>(version->get<std::int64_t>());
    const std::string list_key = std::string(KEY_APPLIST) + KEY_ANDROID;
    const auto list = root.find(list_key);
    if (list == root.end() || !list->is_array()) {
      throw std::runtime_error("\"" + list_key + "\" is missing or not an array");
    }
    const std::size_t taken = std::min(list->size(), kMaxApps);
    if (taken < list->size()) {
      report_error("SelfCrossPromo", "the catalogue lists ", list->size(), " apps; only the first ", kMaxApps,
                   " are taken");
    }
    descriptor.AppsCount = static_cast<std::int32_t>(taken);
    for (std::size_t i = 0; i < taken; ++i) {
      descriptor.Items.push_back(parseItem((*list)[i]));
    }
  } catch (const std::exception& e) {
    report_error("SelfCrossPromo", "Json parse error");
    report_error("SelfCrossPromo", e.what());
    return std::nullopt;
  }
  return descriptor;
}

void SelfCrossPromotionHandler::loadConfig() {
  const std::optional<std::string> text = read_text_file(SelfCrossPromoUtils::GetSettingsFilePath());
  _currentDesc = text ? parseResponse(*text) : std::nullopt;
}

void SelfCrossPromotionHandler::checkForUpdates() {
  _updatesChecked = true;
  start_routine(DownloadJsonDescriptor());
}

Routine SelfCrossPromotionHandler::DownloadJsonDescriptor() {
  if (configFileUrl.empty()) {
    // The shipped build names no catalogue: the promotion is off, which is not a fault.
    info("SelfCrossPromo: no catalogue address (the configFileUrl setting); the catalogue is not fetched");
    co_return;
  }
  std::string error;
  auto request = start_get(configFileUrl, kDescriptorMaxBytes, error);
  if (request == nullptr) {
    report_error("SelfCrossPromo", "WWW error: ", error);
    co_return;
  }
  co_await await_request(request);
  if (!request->ok()) {
    report_error("SelfCrossPromo", "WWW error: ", request->error());
    co_return;
  }
  info("SelfCrossPromo: Descriptor downloaded");
  co_await updateMoreAppsPage(request->body());
}

Routine SelfCrossPromotionHandler::updateMoreAppsPage(std::string responseJson) {
  auto text = std::make_shared<const std::string>(std::move(responseJson));
  // The parse, and the look for a cached descriptor, off the frame.
  struct Parsed {
    std::optional<CrossPromoDescriptor> descriptor;
    bool cached = false;
  };
  auto parsed = std::make_shared<Parsed>();
  Routine parse = off_frame([text, parsed, file = SelfCrossPromoUtils::GetSettingsFilePath()] {
    parsed->descriptor = parseResponse(*text);
    std::error_code ec;
    parsed->cached = !file.empty() && std::filesystem::is_regular_file(file, ec);
  });
  co_await std::move(parse);
  std::optional<CrossPromoDescriptor> downloaded = std::move(parsed->descriptor);
  if (!downloaded) {
    report_error("SelfCrossPromo", "Error parsing downloaded descriptor file");
    co_return;
  }
  bool forceReplace = false;
  // Icons of apps the new list no longer has: deleted with the descriptor's write.
  std::vector<std::filesystem::path> dropped;
  if (parsed->cached && _currentDesc) {
    if (downloaded->Version <= _currentDesc->Version) {
      info("SelfCrossPromo: Downloaded version is not new.");
      co_return;
    }
    for (std::int32_t index = downloaded->AppsCount; index < _currentDesc->AppsCount; ++index) {
      dropped.push_back(SelfCrossPromoUtils::GetImagePath(index));
    }
    forceReplace = true;
  } else {
    info("SelfCrossPromo: First time file load");
  }
  auto written = std::make_shared<Written>();
  Routine write =
      off_frame([text, written, dropped = std::move(dropped), file = SelfCrossPromoUtils::GetSettingsFilePath()] {
        for (const std::filesystem::path& icon : dropped) {
          SelfCrossPromoUtils::DeleteIfExists(icon);
        }
        written->ok = SelfCrossPromoUtils::WriteReplacing(file, *text, written->error);
      });
  co_await std::move(write);
  if (!written->ok) {
    report_error("SelfCrossPromo", written->error);
  }
  _currentDesc = std::move(downloaded);
  co_await updateUI(forceReplace);
}

Routine SelfCrossPromotionHandler::updateUI(bool forceReplace) {
  if (!_currentDesc) {
    report_error("SelfCrossPromo", "desciptor is NULL");
    co_return;
  }
  // Which icons are cached and where each comes from, worked out off the frame: a file
  // check and an address parse per app.
  struct IconPlan {
    std::vector<std::filesystem::path> files;
    std::vector<std::string> listed;
    std::vector<std::string> addresses;
    std::vector<bool> cached;
  };
  auto plan = std::make_shared<IconPlan>();
  const std::size_t apps =
      std::min(static_cast<std::size_t>(std::max(_currentDesc->AppsCount, 0)), _currentDesc->Items.size());
  for (std::size_t i = 0; i < apps; ++i) {
    plan->files.push_back(SelfCrossPromoUtils::GetImagePath(static_cast<int>(i)));
    plan->listed.push_back(_currentDesc->Items[i].IconUrl);
  }
  Routine look = off_frame([plan, base = configFileUrl] {
    for (std::size_t i = 0; i < plan->files.size(); ++i) {
      std::error_code ec;
      plan->cached.push_back(std::filesystem::exists(plan->files[i], ec));
      // An icon address may be relative to the descriptor's.
      std::string address = resolve_address(base, plan->listed[i]);
      plan->addresses.push_back(address.empty() ? plan->listed[i] : std::move(address));
    }
  });
  co_await std::move(look);
  icon_addresses_ = std::move(plan->addresses);
  for (std::int32_t index = 0; index < static_cast<std::int32_t>(apps); ++index) {
    if (forceReplace || !plan->cached[static_cast<std::size_t>(index)]) {
      RoutineResult download(*this, downloadImage(index));
      co_await wait_for(download.routine);
      if (!download.succeeded()) {
        report_error("SelfCrossPromo", "Failded to load image");
      }
    }
  }
  if (_currentDesc->Items.empty()) {
    report_error("SelfCrossPromo", "the catalogue lists no apps; the card keeps its picture");
  } else {
    std::uniform_int_distribution<std::size_t> pick(0, _currentDesc->Items.size() - 1);
    const std::size_t r = pick(pick_);
    randomNumberofApps = static_cast<std::int32_t>(r);
    id = _currentDesc->Items[r].Id;
    bool wire = true;
    if (id == Runtime::current().build_settings().application_id) {
      if (PromoImage) {
        PromoImage->object().set_active(false);
      }
    } else {
      // The icon is read and decoded off the frame.
      auto sprite = std::make_shared<std::shared_ptr<Sprite>>();
      Routine decode = off_frame([sprite, file = SelfCrossPromoUtils::GetImagePath(randomNumberofApps)] {
        *sprite = SelfCrossPromoUtils::SpriteFromTex2d(SelfCrossPromoUtils::LoadPNG(file));
      });
      co_await std::move(decode);
      if (*sprite != nullptr) {
        shown_sprite_ = std::move(*sprite);
        if (PromoImage) {
          PromoImage->sprite = shown_sprite_.get();
        }
      } else {
        report_error("SelfCrossPromo", "the icon of app ", r,
                     " is missing or does not decode; the card keeps its picture");
        wire = false;
      }
    }
    if (wire) {
      wire_play_button(id);
    }
  }
  if (!forceReplace && !_updatesChecked) {
    checkForUpdates();
  }
}

Routine SelfCrossPromotionHandler::downloadImage(std::int32_t index) {
  if (!_currentDesc || index < 0 || index >= static_cast<std::int32_t>(_currentDesc->Items.size())) {
    co_yield false;
    co_return;
  }
  // An icon address may be relative to the descriptor's (updateUI has read it already).
  std::string url;
  if (static_cast<std::size_t>(index) < icon_addresses_.size()) {
    url = icon_addresses_[static_cast<std::size_t>(index)];
  } else {
    const std::string& listed = _currentDesc->Items[static_cast<std::size_t>(index)].IconUrl;
    url = resolve_address(configFileUrl, listed);
    if (url.empty()) {
      url = listed;
    }
  }
  std::string error;
  auto request = start_get(url, kIconMaxBytes, error);
  if (request != nullptr) {
    co_await await_request(request);
    error = request->error();
  }
  if (!error.empty()) {
    report_error("SelfCrossPromo", "WWW error: ", error);
    co_yield false;
    co_return;
  }
  // The icon's file is written off the frame; the request keeps the body alive for it.
  auto written = std::make_shared<Written>();
  Routine write = off_frame([request, written, file = SelfCrossPromoUtils::GetImagePath(index)] {
    written->ok = SelfCrossPromoUtils::WriteReplacing(file, request->body(), written->error);
  });
  co_await std::move(write);
  if (!written->ok) {
    report_error("SelfCrossPromo", written->error);
    co_yield false;
    co_return;
  }
  co_yield true;
}

ButtonBinding SelfCrossPromotionHandler::getBtnAction(const std::string& app_id) {
  return ButtonBinding{&object(), kPlayHandler, HandlerArg(app_id)};
}

void SelfCrossPromotionHandler::wire_play_button(const std::string& app_id) {
  if (!PlayBtn) {
    return;
  }
  // One action at a time: a later pass replaces the earlier app's, so one press
  // opens one store page.
  std::erase_if(PlayBtn->on_click,
                [this](const ButtonBinding& b) { return b.handler == kPlayHandler && b.target.get() == &object(); });
  PlayBtn->on_click.push_back(getBtnAction(app_id));
}

void SelfCrossPromotionHandler::OpenStorePage(std::string app_id) {
  Runtime& runtime = Runtime::current();
  runtime.host().open_address(runtime.build_settings().app_details_address(app_id));
}

}  // namespace tr
