/*
 * Runs the cross-promotion card against a local web server and a scratch data folder. A test sets
 * the server's answers, may seed a cache, makes a card and calls settle(), then checks files, log
 * lines, request counts and the play button. The card works from the cached catalogue and replaces
 * it when the downloaded version is newer. The static _updatesChecked limits the catalogue check
 * to one per run, so a test that plays several first starts has to reset it. Other suites cover
 * failed downloads, cards with nothing to show, and JSON and PNG collections.
 */
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/MemoryStore.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextFile.h"
#include "platform/web/WebRequests.h"
#include "services/SelfCrossPromoUtils.h"
#include "services/SelfCrossPromotionHandler.h"
#include "tests/support/LocalWebServer.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ScratchPath.h"

namespace tr::test {
namespace {

namespace fs = std::filesystem;

// make_runtime() gives this id to the runtime, so a catalogue entry that carries it stands for the
// running app itself.
constexpr const char* kOwnId = "com.trashroute.game";

// A small PNG of one colour, made here so the tests need no picture files.
std::string png_bytes(std::uint8_t shade) {
  // The shade fills all four channels, alpha too. Different shades give different file bytes,
  // which lets a test tell which picture an icon file holds.
  std::vector<std::uint8_t> rgba(8 * 8 * 4, shade);
  std::string out;
  // The writer hands its output to the callback, which appends it to out through the context
  // pointer. The last argument is the row stride: 8 pixels of 4 bytes, 32 in all.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
      },
      &out, 8, 8, 4, rgba.data(), 8 * 4);
  return out;
}

// The pairs are id first, then icon address. Nothing is escaped, so neither may hold a quote or a
// backslash. For example, version 1 with the pair ("a", "u") gives
// {"Version":1,"AppsList-Android":[{"AppTitle":"App a","IconUrl":"u","Id":"a"}]}.
std::string descriptor(int version, const std::vector<std::pair<std::string, std::string>>& apps) {
  std::string list;
  for (const auto& [id, icon] : apps) {
    list += std::string(list.empty() ? "" : ",") + R"({"AppTitle":"App )" + id + R"(","IconUrl":")" + icon +
            R"(","Id":")" + id + "\"}";
  }
  return R"({"Version":)" + std::to_string(version) + R"(,"AppsList-Android":[)" + list + "]}";
}

// A web server whose answers a test sets per path, counting the requests of each.
class CatalogueServer {
 public:
  using Answer = std::function<void(httplib::Response&)>;

  CatalogueServer() {
    server_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      // The answer is copied under the lock and called after the lock is released. An answer that
      // stalls would otherwise hold the mutex and block hits() as well as the other requests.
      Answer answer;
      {
        std::lock_guard lock(mutex_);
        // The request is counted before the lookup, so a path that has no answer and gets a 404
        // shows up in hits() too.
        ++hits_[req.path];
        if (auto it = answers_.find(req.path); it != answers_.end()) {
          answer = it->second;
        }
      }
      if (answer) {
        answer(res);
      } else {
        res.status = 404;
      }
    });
    // An ASSERT cannot be used in a constructor, because it returns from the function, so a failed
    // start is reported and construction goes on.
    EXPECT_TRUE(server_.start());
  }

  // A later call for the same path replaces the earlier answer. The lock allows this while the
  // server is running, which the suite tests use to change the document between cards.
  void answer(const std::string& path, Answer a) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(a);
  }
  void body(const std::string& path, std::string bytes, std::string type = "application/json") {
    // The bytes are moved into the closure and stay there, so the same body can be served for any
    // number of requests.
    answer(path, [bytes = std::move(bytes), type = std::move(type)](httplib::Response& res) {
      res.set_content(bytes, type);
    });
  }
  int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Indexing adds a zero entry for a path that was never requested, so the result is 0 in that
    // case, and the method cannot be const.
    return hits_[path];
  }
  [[nodiscard]] std::string url(const std::string& path) const { return server_.url(path); }
  LocalWebServer& local() { return server_; }

 private:
  // Guards both maps, which are used by the server's threads and by the test's own thread.
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> hits_;
  // Last, so it goes first: its threads stop before the answers and counts they use.
  LocalWebServer server_;
};

// A fresh data folder and runtime per test, with the web service and one card: the
// promotion image (with the scene's own sprite) and the play button.
class CrossPromoTest : public ::testing::Test {
 protected:
  CrossPromoTest() {
    dir_ = scratch_path_for_this_test("crosspromo");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The flag is static and outlives a test. Left true by an earlier test in the same process, it
    // would keep this test's card from fetching the catalogue.
    SelfCrossPromotionHandler::_updatesChecked = false;
    // The log is shared by the whole process, and logged() would otherwise find lines written by
    // an earlier test.
    Log::global().clear_history();
    // These shades differ from the 10, 11, 12 that seed_cache() writes, so an icon file shows by
    // its bytes whether it was downloaded or seeded.
    server_.body("/icon0.png", png_bytes(40), "image/png");
    server_.body("/icon1.png", png_bytes(120), "image/png");
    server_.body("/icon2.png", png_bytes(200), "image/png");
  }
  ~CrossPromoTest() override {
    // The runtime and its web service end first, while the data folder and the server are still
    // there.
    runtime_.reset();
    fs::remove_all(dir_);
  }

  void make_runtime() {
    RuntimeOptions o;
    o.data_dir = dir_;
    o.store = &store_;
    runtime_ = std::make_unique<Runtime>(o);
    WebRequests::Options web;
    // Short limits keep the failing cases quick: a server that never answers ends the request
    // after 3000 ms in total.
    web.connect_timeout_ms = 2000;
    web.total_timeout_ms = 3000;
    auto service = std::make_shared<WebRequests>(web);
    web_ = service.get();
    runtime_->add_system(service);
    runtime_->build_settings().application_id = kOwnId;
    runtime_->build_settings().extra["configFileUrl"] = server_.url("/catalogue.json");
  }

  // A card as a scene places it; started on the next frame.
  SelfCrossPromotionHandler& make_card(bool log_on = true) {
    // A test that needs other settings calls make_runtime() and changes them before its first
    // card; this check then keeps that runtime.
    if (runtime_ == nullptr) {
      make_runtime();
    }
    SceneObject& card = runtime_->survivors().create_object("Card");
    SceneObject& image = runtime_->survivors().create_object("PromoImage");
    image.set_parent(&card);
    auto& picture = image.add_component<Image>();
    // The image is handed a raw pointer, so the fixture keeps the owning shared_ptr. Each new card
    // replaces it, so a comparison with scene_sprite_ is about the card made last.
    scene_sprite_ = std::make_shared<Sprite>("SceneIcon", Texture::create("SceneIcon", 4, 4));
    picture.sprite = scene_sprite_.get();
    SceneObject& play = runtime_->survivors().create_object("PlayBtn");
    play.set_parent(&card);
    auto& button = play.add_component<Button>();
    auto& handler = card.add_component<SelfCrossPromotionHandler>();
    handler.logOn = log_on;
    handler.PromoImage = &picture;
    handler.PlayBtn = &button;
    return handler;
  }

  // Frames until no request has been in flight for 30 frames (bounded: the client's
  // own timeouts end every request well before).
  void settle() {
    int quiet = 0;
    // A request in flight sets the count back to zero, so a chain such as the catalogue and then
    // its icons is waited for to its end, provided the gaps between requests stay under 30 frames.
    for (int i = 0; i < 20000 && quiet < 30; ++i) {
      runtime_->advance(1.0 / 60.0);
      if (web_->requests_in_flight() > 0) {
        quiet = 0;
        web_->wait(10);
      } else {
        ++quiet;
      }
    }
  }

  [[nodiscard]] fs::path cache() const { return dir_ / "Omvara_SelfCrossPromo.json"; }
  [[nodiscard]] fs::path icon(int i) const { return dir_ / ("SelfCrossPromo_" + std::to_string(i) + ".png"); }
  // A file that cannot be read gives "<missing>", so a comparison with expected bytes fails with a
  // readable message and needs no separate existence check.
  [[nodiscard]] static std::string read(const fs::path& p) { return read_text_file(p).value_or("<missing>"); }
  // Binary mode keeps the PNG bytes as they are on platforms that translate line ends in text
  // mode.
  static void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  [[nodiscard]] static bool logged(const std::string& text) { return Log::global().contains(text); }

  // Every file of the data folder, name to bytes.
  [[nodiscard]] std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      out[e.path().filename().string()] = read(e.path());
    }
    return out;
  }

  // What a press of the play button opens (nothing: "").
  std::string press(SelfCrossPromotionHandler& h) {
    // The press is recognised by a change of the last opened address. A second press that opens
    // the same address would therefore return an empty string.
    const std::string before = runtime_->host().last_opened();
    h.PlayBtn->click();
    const std::string after = runtime_->host().last_opened();
    return after == before ? std::string() : after;
  }

  // Writes a complete cache: icon i on disk has shade 10 + i, while its listed address leads to
  // the server's picture. An app count above 3 would list addresses for which the constructor sets
  // no answer.
  void seed_cache(int version, int apps) {
    std::vector<std::pair<std::string, std::string>> list;
    for (int i = 0; i < apps; ++i) {
      list.emplace_back("com.other.app" + std::to_string(i), server_.url("/icon" + std::to_string(i) + ".png"));
      write(icon(i), png_bytes(static_cast<std::uint8_t>(10 + i)));
    }
    write(cache(), descriptor(version, list));
  }

  CatalogueServer server_;
  fs::path dir_;
  MemoryStore store_;
  std::unique_ptr<Runtime> runtime_;
  WebRequests* web_ = nullptr;
  std::shared_ptr<Sprite> scene_sprite_;
};

TEST_F(CrossPromoTest, aFirstStartDownloadsCachesEveryIconAndWiresTheButtonOncePerRun) {
  const std::string text =
      descriptor(1, {{"com.other.a", server_.url("/icon0.png")}, {"com.other.b", server_.url("/icon1.png")}});
  server_.body("/catalogue.json", text);
  auto& h = make_card();
  settle();
  EXPECT_TRUE(logged("SelfCrossPromo: Descriptor downloaded"));
  EXPECT_TRUE(logged("SelfCrossPromo: First time file load"));
  EXPECT_EQ(read(cache()), text);
  EXPECT_EQ(read(icon(0)), png_bytes(40));
  EXPECT_EQ(read(icon(1)), png_bytes(120));
  ASSERT_TRUE(h._currentDesc);
  // The app is picked at random, so the id is compared with the entry at the chosen index and not
  // with a fixed one.
  EXPECT_EQ(h.id, h._currentDesc->Items[static_cast<std::size_t>(h.randomNumberofApps)].Id);
  EXPECT_NE(h.PromoImage->sprite.get(), scene_sprite_.get());
  EXPECT_EQ(press(h), "https://store.trashroute.invalid/store/apps/details?id=" + h.id);
  EXPECT_EQ(h.PlayBtn->on_click.size(), 1U);
  // A second card in the same run uses the cache and downloads nothing more.
  make_card();
  settle();
  EXPECT_EQ(server_.hits("/catalogue.json"), 1);
  EXPECT_EQ(server_.hits("/icon0.png"), 1);
}

// A catalogue longer than the cap: the apps past it are neither listed nor fetched, and
// one line says so; the descriptor is still cached as it came.
TEST_F(CrossPromoTest, appsPastTheCapAreIgnoredWithOneLine) {
  // With the cap of 32 this lists 40 apps. All of them share one icon address, so the hit count of
  // that path is the number of icons fetched.
  const std::size_t listed = SelfCrossPromotionHandler::kMaxApps + 8;
  std::vector<std::pair<std::string, std::string>> apps;
  for (std::size_t i = 0; i < listed; ++i) {
    apps.emplace_back("com.other.app" + std::to_string(i), server_.url("/icon0.png"));
  }
  const std::string text = descriptor(1, apps);
  server_.body("/catalogue.json", text);
  auto& h = make_card();
  settle();
  ASSERT_TRUE(h._currentDesc);
  EXPECT_EQ(h._currentDesc->Items.size(), SelfCrossPromotionHandler::kMaxApps);
  EXPECT_EQ(h._currentDesc->AppsCount, static_cast<std::int32_t>(SelfCrossPromotionHandler::kMaxApps));
  EXPECT_EQ(server_.hits("/icon0.png"), static_cast<int>(SelfCrossPromotionHandler::kMaxApps));
  // Icon files are numbered from 0, so the last one allowed is 31 and number 32 must not exist.
  EXPECT_TRUE(fs::exists(icon(static_cast<int>(SelfCrossPromotionHandler::kMaxApps) - 1)));
  EXPECT_FALSE(fs::exists(icon(static_cast<int>(SelfCrossPromotionHandler::kMaxApps))));
  EXPECT_EQ(read(cache()), text);
  const auto& lines = Log::global().history();
  EXPECT_EQ(std::count_if(
                lines.begin(), lines.end(),
                [](const std::string& line) { return line.find("only the first 32 are taken") != std::string::npos; }),
            1);
  EXPECT_EQ(h.PlayBtn->on_click.size(), 1U);
}

TEST_F(CrossPromoTest, theSameVersionChangesNoFileAndOnlyMissingIconsAreFetched) {
  seed_cache(3, 2);
  fs::remove(icon(1));
  // The version equals the cached 3 while the list differs, so any trace of the new list would
  // show that the version was not respected.
  server_.body("/catalogue.json", descriptor(3, {{"com.other.new", server_.url("/icon0.png")}}));
  const std::string cached = read(cache());
  make_card();
  settle();
  EXPECT_EQ(server_.hits("/icon0.png"), 0);
  // The one missing icon is fetched from the address in the cached catalogue, which is why
  // /icon1.png is asked for and /icon0.png is not.
  EXPECT_EQ(server_.hits("/icon1.png"), 1);
  EXPECT_EQ(server_.hits("/catalogue.json"), 1);
  EXPECT_TRUE(logged("SelfCrossPromo: Downloaded version is not new."));
  EXPECT_EQ(read(cache()), cached);
  EXPECT_EQ(read(icon(0)), png_bytes(10));
}

TEST_F(CrossPromoTest, aNewerVersionWithFewerAppsDropsTheirIconsRefetchesAllAndReplacesTheButtonsAction) {
  // Three cached apps against two new ones leave icon 2 without an owner. The first new app uses
  // /icon1.png, so icon 0 turning from shade 10 to 120 proves it was fetched again and not kept.
  seed_cache(1, 3);
  const std::string newer =
      descriptor(2, {{"com.next.a", server_.url("/icon1.png")}, {"com.next.b", server_.url("/icon2.png")}});
  server_.body("/catalogue.json", newer);
  auto& h = make_card();
  settle();
  EXPECT_EQ(read(cache()), newer);
  EXPECT_FALSE(fs::exists(icon(2)));
  EXPECT_EQ(read(icon(0)), png_bytes(120));
  EXPECT_EQ(read(icon(1)), png_bytes(200));
  ASSERT_EQ(h._currentDesc->Version, 2);
  // Two passes in one life: one action on the button, the newer pass's.
  ASSERT_EQ(h.PlayBtn->on_click.size(), 1U);
  EXPECT_TRUE(h.id == "com.next.a" || h.id == "com.next.b") << h.id;
  EXPECT_EQ(press(h), "https://store.trashroute.invalid/store/apps/details?id=" + h.id);
  EXPECT_FALSE(fs::exists(dir_ / "Omvara_SelfCrossPromo.json.partial"));
}

TEST_F(CrossPromoTest, theRunningAppChosenHidesTheImageAndStillOpensItsPage) {
  // The running app is the only entry, so the random pick has to land on it.
  server_.body("/catalogue.json", descriptor(1, {{kOwnId, server_.url("/icon0.png")}}));
  auto& h = make_card();
  settle();
  EXPECT_FALSE(h.PromoImage->object().active_self());
  EXPECT_EQ(press(h), std::string("https://store.trashroute.invalid/store/apps/details?id=") + kOwnId);
}

TEST_F(CrossPromoTest, withLogOnOffOnlyErrorLinesAreWritten) {
  // The icon has no answer on the server, so the run yields a real error and the test can see that
  // error lines still come through with logging off.
  server_.body("/catalogue.json", descriptor(1, {{"com.other.a", server_.url("/missing.png")}}));
  make_card(false);
  settle();
  for (const std::string& line : Log::global().history()) {
    EXPECT_TRUE(line.find("SelfCrossPromo: ") == std::string::npos || line.find("ERROR") != std::string::npos ||
                line.find("error") != std::string::npos)
        << line;
  }
  EXPECT_FALSE(logged("SelfCrossPromo: First time file load"));
  EXPECT_FALSE(logged("SelfCrossPromo: data path"));
  EXPECT_TRUE(logged("SelfCrossPromo: Failded to load image"));
}

TEST_F(CrossPromoTest, theStoreIdentifierIsUrlEncodedInTheStoreAddress) {
  server_.body("/catalogue.json", descriptor(1, {{"com.x&id=evil#y z", server_.url("/icon0.png")}}));
  auto& h = make_card();
  settle();
  // The id travels as a query value: & becomes %26, = becomes %3D, # becomes %23 and the space
  // %20. Unencoded, the & would start another parameter and the # would cut the address short.
  EXPECT_EQ(press(h), "https://store.trashroute.invalid/store/apps/details?id=com.x%26id%3Devil%23y%20z");
}

TEST_F(CrossPromoTest, aCachedDescriptorThatDoesNotParseIsSetAsideAndTheCatalogueFetchedAgain) {
  // The text breaks off inside the list, as a half-written file would. The same bytes must turn up
  // in the .broken file, and the start then goes on as if there were no cache.
  write(cache(), "{\"Version\": 1, \"AppsList-Android\": [");
  const std::string text = descriptor(1, {{"com.other.a", server_.url("/icon0.png")}});
  server_.body("/catalogue.json", text);
  auto& h = make_card();
  settle();
  EXPECT_TRUE(logged("SelfCrossPromo: Json parse error"));
  EXPECT_EQ(read(dir_ / "Omvara_SelfCrossPromo.json.broken"), "{\"Version\": 1, \"AppsList-Android\": [");
  EXPECT_EQ(read(cache()), text);
  EXPECT_EQ(h.id, "com.other.a");
}

struct Blank {
  const char* name;
  std::string icon_path;  // what the one app's IconUrl points at ("" : the list is empty)
  const char* logged;
};
TR_PRINT_CASE_BY_NAME(Blank)

class CrossPromoBlankCardTest : public CrossPromoTest, public ::testing::WithParamInterface<Blank> {};

// Nothing to show: the card keeps its own picture and the button stays unwired.
TEST_P(CrossPromoBlankCardTest, keepsTheScenesPictureAndLeavesTheButtonUnwired) {
  const Blank& b = GetParam();
  std::vector<std::pair<std::string, std::string>> apps;
  if (!b.icon_path.empty()) {
    // A colon marks a complete address, which is used as it stands; a bare path such as
    // /missing.png is placed on the local server.
    const std::string address = b.icon_path.find(':') != std::string::npos ? b.icon_path : server_.url(b.icon_path);
    apps.emplace_back("com.other.a", address);
  }
  server_.body("/not-a-picture.png", "<html>no</html>", "text/html");
  server_.body("/catalogue.json", descriptor(1, apps));
  auto& h = make_card();
  settle();
  EXPECT_TRUE(logged(b.logged));
  EXPECT_EQ(h.PromoImage->sprite.get(), scene_sprite_.get());
  EXPECT_TRUE(h.PlayBtn->on_click.empty());
  EXPECT_EQ(server_.hits("/etc/passwd"), 0);
}

// The case names go to GoogleTest unchanged, which allows only letters, digits and underscores in
// them.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrossPromoBlankCardTest,
    ::testing::Values(Blank{"empty_list", "", "SelfCrossPromo: the catalogue lists no apps"},
                      Blank{"icon_missing_on_the_server", "/missing.png", "SelfCrossPromo: WWW error: HTTP 404"},
                      Blank{"icon_that_does_not_decode", "/not-a-picture.png", "does not decode"},
                      Blank{"icon_address_of_a_file", "file:///etc/passwd", "only http and https"},
                      Blank{"icon_address_of_ftp", "ftp://127.0.0.1/icon.png", "only http and https"}),
    [](const ::testing::TestParamInfo<Blank>& info) { return std::string(info.param.name); });

// serve sets up the server before the card exists, and each text in logged has to appear in the
// log.
struct DescriptorFault {
  const char* name;
  std::function<void(CatalogueServer&)> serve;
  std::vector<const char*> logged;
};
TR_PRINT_CASE_BY_NAME(DescriptorFault)

class CrossPromoDescriptorFaultTest : public CrossPromoTest, public ::testing::WithParamInterface<DescriptorFault> {};

// A later start with a cache: whatever the server does, the cache stays byte for byte.
TEST_P(CrossPromoDescriptorFaultTest, logsTheErrorAndLeavesTheCacheUntouched) {
  // The cached version is 1 and both icons are present. The faulty bodies that claim version 9
  // would count as newer, so accepting one of them would change the files.
  seed_cache(1, 2);
  GetParam().serve(server_);
  // The whole folder is compared, so a leftover temporary or an extra file fails the test as
  // surely as a changed catalogue.
  const auto before = files();
  auto& h = make_card();
  settle();
  for (const char* line : GetParam().logged) {
    EXPECT_TRUE(logged(line)) << line;
  }
  EXPECT_EQ(files(), before);
  EXPECT_EQ(h.PlayBtn->on_click.size(), 1U);  // the cached catalogue still shows
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CrossPromoDescriptorFaultTest,
    ::testing::Values(
        DescriptorFault{"not_found", [](CatalogueServer&) {}, {"SelfCrossPromo: WWW error: HTTP 404"}},
        DescriptorFault{
            "server_error",
            [](CatalogueServer& s) { s.answer("/catalogue.json", [](httplib::Response& r) { r.status = 500; }); },
            {"SelfCrossPromo: WWW error: HTTP 500"}},
        DescriptorFault{"stalled_past_the_timeout",
                        [](CatalogueServer& s) {
                          // The handler thread waits in here while the client runs into its total
                          // limit of 3000 ms. The server is captured by reference and, as the
                          // fixture's member, outlives the request.
                          s.answer("/catalogue.json", [&s](httplib::Response& r) {
                            s.local().stall_until_released();
                            r.set_content("{}", "application/json");
                          });
                        },
                        {"SelfCrossPromo: WWW error: Timeout"}},
        DescriptorFault{"body_cut_short",
                        [](CatalogueServer& s) {
                          s.answer("/catalogue.json", [](httplib::Response& r) {
                            // The response announces 500 bytes, but the provider writes only the
                            // 12 of {"Version":9 and returns false, which ends the transfer early.
                            r.set_content_provider(500, "application/json",
                                                   [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                                     sink.write("{\"Version\":9", 12);
                                                     return false;
                                                   });
                          });
                        },
                        {"SelfCrossPromo: WWW error: "}},
        DescriptorFault{"body_over_the_cap",
                        [](CatalogueServer& s) {
                          // The padding alone is 300 * 1024 = 307200 bytes, above the 262144 named
                          // in the expected line.
                          s.body("/catalogue.json", "{\"Version\":9,\"pad\":\"" + std::string(300 * 1024, 'x') + "\"}");
                        },
                        {"SelfCrossPromo: WWW error: the response is larger than 262144 bytes"}},
        DescriptorFault{"redirect_loop",
                        [](CatalogueServer& s) {
                          // The path redirects to itself, so only the client's limit on redirects
                          // ends the request.
                          s.answer("/catalogue.json", [](httplib::Response& r) { r.set_redirect("/catalogue.json"); });
                        },
                        {"SelfCrossPromo: WWW error: Number of redirects"}},
        DescriptorFault{"redirect_to_a_file",
                        [](CatalogueServer& s) {
                          s.answer("/catalogue.json",
                                   [](httplib::Response& r) { r.set_redirect("file:///etc/passwd"); });
                        },
                        {"SelfCrossPromo: WWW error: Unsupported protocol"}},
        DescriptorFault{
            "invalid_utf8",
            [](CatalogueServer& s) {
              s.body(
                  "/catalogue.json",
                  "{\"Version\":9,\"AppsList-Android\":[{\"AppTitle\":\"\xff\xfe\",\"IconUrl\":\"x\",\"Id\":\"y\"}]}");
            },
            {"SelfCrossPromo: Json parse error", "SelfCrossPromo: Error parsing downloaded descriptor file"}},
        DescriptorFault{
            "not_a_descriptor",
            [](CatalogueServer& s) { s.body("/catalogue.json", "[1, 2, 3]"); },
            {"SelfCrossPromo: Json parse error", "SelfCrossPromo: Error parsing downloaded descriptor file"}},
        DescriptorFault{
            "version_past_32_bits",
            [](CatalogueServer& s) { s.body("/catalogue.json", "{\"Version\":4294967297,\"AppsList-Android\":[]}"); },
            {"SelfCrossPromo: Json parse error"}}),
    [](const ::testing::TestParamInfo<DescriptorFault>& info) { return std::string(info.param.name); });

TEST_F(CrossPromoTest, aFirstStartWithNoServerWritesNothing) {
  runtime_.reset();
  make_runtime();
  // The address is changed before the card is made, since make_card() keeps an existing runtime.
  // Nothing listens on the port, so the connection itself fails.
  runtime_->build_settings().extra["configFileUrl"] =
      "http://127.0.0.1:" + std::to_string(LocalWebServer::closed_port()) + "/catalogue.json";
  auto& h = make_card();
  settle();
  EXPECT_TRUE(logged("SelfCrossPromo: WWW error: "));
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(h.PromoImage->sprite.get(), scene_sprite_.get());
  EXPECT_TRUE(h.PlayBtn->on_click.empty());
}

// The shipped build names no catalogue: the promotion stays off without an error line.
TEST_F(CrossPromoTest, noCatalogueAddressFetchesNothingAndIsNoError) {
  runtime_.reset();
  make_runtime();
  runtime_->build_settings().extra["configFileUrl"] = "";
  auto& h = make_card();
  settle();
  EXPECT_FALSE(logged("error:"));
  EXPECT_TRUE(logged("SelfCrossPromo: no catalogue address"));
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(h.PlayBtn->on_click.empty());
}

// The public JSON parsing suite, each document served as the descriptor of a first
// start: none is a descriptor, so every one is a parse error that writes nothing.
TEST_F(CrossPromoTest, everyDocumentOfTheJsonSuiteAsTheDescriptorIsAnErrorThatWritesNothing) {
  const fs::path suite = fs::path(TR_JSON_TEST_SUITE) / "test_parsing";
  // The suite's location is set at build time; a machine that does not have it skips the test and
  // does not fail.
  if (!fs::is_directory(suite)) {
    GTEST_SKIP() << "no JSON test suite at " << suite;
  }
  std::vector<fs::path> cases;
  for (const auto& entry : fs::directory_iterator(suite)) {
    cases.push_back(entry.path());
  }
  // A directory is listed in no particular order, so sorting keeps the sequence of documents the
  // same between runs.
  std::sort(cases.begin(), cases.end());
  make_runtime();
  for (const fs::path& file : cases) {
    SCOPED_TRACE(file.filename().string());
    // One runtime serves every document, so the flag is reset to allow another fetch, and the log
    // is cleared so that the error line of the previous document cannot satisfy this one's check.
    SelfCrossPromotionHandler::_updatesChecked = false;
    Log::global().clear_history();
    server_.body("/catalogue.json", read(file));
    auto& h = make_card();
    settle();
    EXPECT_TRUE(logged("SelfCrossPromo: Error parsing downloaded descriptor file"));
    EXPECT_TRUE(files().empty());
    // The card is removed, and a frame passed, before the next document is served, so each round
    // has one card at work.
    runtime_->destroy(h.object());
    runtime_->advance(1.0 / 60.0);
  }
}

// The public PNG suite, each image served as the one app's icon on a first start: the
// bytes are cached as they came; an image that decodes is shown and wires the button,
// one that does not leaves the card as it was.
TEST_F(CrossPromoTest, everyImageOfThePngSuiteAsTheIconIsCachedAndShownOnlyWhenItDecodes) {
  const fs::path suite = fs::path(TR_PNG_SUITE) / "png";
  if (!fs::is_directory(suite)) {
    GTEST_SKIP() << "no PNG suite at " << suite;
  }
  std::vector<fs::path> cases;
  for (const auto& entry : fs::directory_iterator(suite)) {
    if (entry.path().extension() == ".png") {
      cases.push_back(entry.path());
    }
  }
  std::sort(cases.begin(), cases.end());
  make_runtime();
  int shown = 0;
  for (const fs::path& file : cases) {
    SCOPED_TRACE(file.filename().string());
    SelfCrossPromotionHandler::_updatesChecked = false;
    // The folder is emptied for each image. A catalogue or icon kept from the previous round would
    // turn this into a later start and leave icon 0 in place.
    for (const auto& e : fs::directory_iterator(dir_)) {
      fs::remove(e.path());
    }
    const std::string bytes = read(file);
    server_.body("/suite.png", bytes, "image/png");
    server_.body("/catalogue.json", descriptor(1, {{"com.other.a", server_.url("/suite.png")}}));
    auto& h = make_card();
    settle();
    EXPECT_EQ(read(icon(0)), bytes);
    // The expected outcome comes from loading the cached file directly, and the card's button and
    // picture are then held to that result.
    const bool decodes = SelfCrossPromoUtils::LoadPNG(icon(0)) != nullptr;
    // In the PNG suite a leading x marks a deliberately corrupt file. Such a file may decode or
    // not, while every other one must.
    const bool corrupt = file.filename().string().front() == 'x';
    if (!corrupt) {
      EXPECT_TRUE(decodes);
    }
    EXPECT_EQ(h.PlayBtn->on_click.size(), decodes ? 1U : 0U);
    EXPECT_EQ(h.PromoImage->sprite.get() != scene_sprite_.get(), decodes);
    shown += decodes ? 1 : 0;
    runtime_->destroy(h.object());
    runtime_->advance(1.0 / 60.0);
  }
  // Without this floor, a folder with few or no images would let the loop pass having checked next
  // to nothing.
  EXPECT_GT(shown, 100);
}

// The sample catalogue that ships for serving locally: a descriptor of this build's
// list whose every icon ships beside it and decodes.
TEST(SampleCatalogueTest, isADescriptorWhoseIconsShipBesideItAndDecode) {
  const fs::path folder = fs::path(TR_CONTENT_DIR) / "crosspromo";
  const auto text = read_text_file(folder / "catalogue.json");
  ASSERT_TRUE(text);
  const auto catalogue = SelfCrossPromotionHandler::parseResponse(*text);
  ASSERT_TRUE(catalogue);
  EXPECT_GE(catalogue->Items.size(), 2U);
  const std::string base = "http://127.0.0.1:8000/catalogue.json";
  for (const AppItem& app : catalogue->Items) {
    SCOPED_TRACE(app.AppTitle);
    // Icon addresses may be relative to the catalogue, so they are resolved against the address it
    // would have when served locally. Taking the server's root off again leaves the path of the
    // file inside the folder.
    const std::string address = resolve_address(base, app.IconUrl);
    // Searching backwards from position 0 makes this a test for a prefix. It is an ASSERT because
    // the substr below relies on the prefix being there.
    ASSERT_EQ(address.rfind("http://127.0.0.1:8000/", 0), 0U) << address;
    EXPECT_NE(SelfCrossPromoUtils::LoadPNG(folder / address.substr(std::string("http://127.0.0.1:8000/").size())),
              nullptr);
    EXPECT_FALSE(app.Id.empty());
  }
}

TEST(SelfCrossPromoUtilsTest, aReplacingWriteThatCannotFinishLeavesTheOldFileAndNoTemporary) {
  const fs::path dir = scratch_path("crosspromo-write");
  fs::remove_all(dir);
  // The folder named blocked has something in it, so putting a file in its place must fail, and
  // the inner folder shows afterwards that nothing was deleted.
  fs::create_directories(dir / "blocked" / "inside");
  std::string error;
  EXPECT_TRUE(SelfCrossPromoUtils::WriteReplacing(dir / "file.json", "new", error)) << error;
  EXPECT_EQ(read_text_file(dir / "file.json").value_or(""), "new");
  // A folder in the file's place cannot be replaced: an error, the folder kept.
  EXPECT_FALSE(SelfCrossPromoUtils::WriteReplacing(dir / "blocked", "x", error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_directory(dir / "blocked" / "inside"));
  // The temporary takes the target's name plus .partial. It has to be gone after the failed write
  // here and after the successful one checked next.
  EXPECT_FALSE(fs::exists(dir / "blocked.partial"));
  EXPECT_FALSE(fs::exists(dir / "file.json.partial"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tr::test
