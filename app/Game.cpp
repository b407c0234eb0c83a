#include "app/Game.h"

#include <unistd.h>

#include <cstdlib>
#include <random>
#include <system_error>
#include <utility>

#include "app/GameTypes.h"
#include "platform/ads/HouseAds.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/MemoryStore.h"
#include "platform/input/InputRouter.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UiSystem.h"
#include "services/AdsManager.h"

#ifndef TR_SOURCE_CONTENT_DIR
#define TR_SOURCE_CONTENT_DIR ""
#endif

namespace tr {

namespace {

// Tells the player, once, in the main menu, what they should know about their
// profile this run (progress not saved, a damaged profile set aside).
class ProfileNoticeToast final : public System {
 public:
  explicit ProfileNoticeToast(std::string notice) : notice_(std::move(notice)) {}
  void scene_changed(Runtime& runtime) override {
    pending_ = !notice_.empty() && runtime.active_scene() != nullptr && runtime.active_scene()->name() == "MainMenu";
  }
  // After the menu's own start, so nothing it shows replaces the notice.
  void end_frame(Runtime& /*runtime*/) override {
    if (pending_) {
      pending_ = false;
      show_toast(std::exchange(notice_, {}), ToastPosition::Top, Toast::kMaxSeconds);
    }
  }

 private:
  std::string notice_;
  bool pending_ = false;
};

}  // namespace

std::filesystem::path default_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    return std::filesystem::path(xdg) / "trashroute";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / "trashroute";
  }
  return std::filesystem::current_path() / ".trashroute";
}

std::filesystem::path find_content_dir() {
  auto usable = [](const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p / "scenes" / "Splash.json", ec);
  };
  if (const char* env = std::getenv("TRASHROUTE_DATA"); env != nullptr && *env != '\0') {
    if (usable(env)) {
      return env;
    }
    if (usable(std::filesystem::path(env) / "content")) {
      return std::filesystem::path(env) / "content";
    }
    report_error("game", "TRASHROUTE_DATA=", env, " holds no game content; looking elsewhere");
  }
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path dir = exe.parent_path();
    for (const auto& candidate : {dir / "content", dir.parent_path() / "share" / "trashroute" / "content"}) {
      if (usable(candidate)) {
        return candidate;
      }
    }
  }
  return TR_SOURCE_CONTENT_DIR;
}

std::string startup_scene_name() { return kStartupScene; }

std::string check_scene_name(const std::string& scene) {
  std::string names;
  for (const char* name : kSceneNames) {
    if (scene == name) {
      return {};
    }
    names += std::string(names.empty() ? "" : ", ") + name;
  }
  return "there is no scene " + scene + "; the scenes are " + names;
}

std::string check_data_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  const auto status = std::filesystem::status(dir, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
    return "the data folder " + dir.string() + " is not a folder";
  }
  return {};
}

bool check_setting_overrides(const std::filesystem::path& content_dir, const std::vector<SettingOverride>& overrides,
                             std::string& error) {
  BuildSettings settings;
  (void)settings.load(content_dir / "settings" / "build.json");
  for (const SettingOverride& o : overrides) {
    if (!settings.set(o.name, o.value, error)) {
      return false;
    }
  }
  return true;
}

Game::Game(GameOptions options, std::unique_ptr<Host> host)
    : data_dir_(options.data_dir.empty() ? default_data_dir() : options.data_dir),
      content_dir_(options.content_dir.empty() ? find_content_dir() : options.content_dir),
      host_(host != nullptr ? std::move(host) : std::make_unique<Host>()),
      settings_(std::move(options.settings)),
      seed_(options.seed ? *options.seed : std::random_device{}()) {
  if (options.memory_profile) {
    store_ = std::make_unique<MemoryStore>();
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(data_dir_, ec);
  if (ec) {
    report_error("game", "cannot create the data folder ", data_dir_.string(), ": ", ec.message(),
                 "; the profile is kept in memory for this run");
    profile_notice_ = "Progress will not be saved this time: the data folder cannot be made (" + ec.message() + ")";
    store_ = std::make_unique<MemoryStore>();
    return;
  }
  ProfileLock::Outcome outcome = ProfileLock::Outcome::Failed;
  std::string error;
  lock_ = ProfileLock::acquire(data_dir_, outcome, error);
  if (outcome == ProfileLock::Outcome::InUse) {
    // Two games writing one profile would each overwrite the other's progress; the
    // second one stays away from the folder altogether (its log included).
    // Told by whoever runs the game (an error line, a message box).
    refusal_ = error;
    store_ = std::make_unique<MemoryStore>();
    return;
  }
  if (outcome == ProfileLock::Outcome::Failed) {
    report_error("game", error, "; going on without it");
  }
  Log::global().open_file(data_dir_ / "trashroute.log");
  auto profile = std::make_unique<ProfileStore>(data_dir_ / "profile.db");
  profile_notice_ = profile->notice();
  if (!profile_notice_.empty()) {
    report_error("profile", profile_notice_);
  }
  store_ = std::move(profile);
}

Game::~Game() {
  runtime_.reset();
  if (store_ != nullptr) {
    store_->checkpoint();
  }
  store_.reset();
  Log::global().close_file();
  // Released last: the store is closed and its log folded in.
  lock_.reset();
}

bool Game::start(const std::string& scene) {
  if (!refusal_.empty()) {
    return false;
  }
  if (runtime_ == nullptr) {
    RuntimeOptions options;
    options.content_dir = content_dir_;
    options.store = store_.get();
    options.host = host_.get();
    options.seed = seed_;
    runtime_ = std::make_unique<Runtime>(options);
    runtime_->build_settings().load(content_dir_ / "settings" / "build.json");
    for (const SettingOverride& o : settings_) {
      std::string error;
      if (!runtime_->build_settings().set(o.name, o.value, error)) {
        report_error("game", error);
        runtime_.reset();
        return false;
      }
    }
    register_game_types(runtime_->types());
    register_game_content(*runtime_);
    // Physics first: its steps (and their trigger calls) come before what the frame
    // animates and sounds.
    runtime_->add_system(std::make_shared<PhysicsSystem>());
    // Animation runs before audio so that a sound an animation event starts is mixed
    // in the same frame.
    runtime_->add_system(std::make_shared<AnimationSystem>());
    runtime_->add_system(std::make_shared<AudioSystem>());
    runtime_->add_system(std::make_shared<HouseAds>());
    AnalyticsService::Options analytics;
    analytics.data_dir = data_dir_;
    analytics.enabled = runtime_->build_settings().analytics;
    runtime_->add_system(std::make_shared<AnalyticsService>(std::move(analytics)));
    runtime_->add_system(std::make_shared<Toast>(runtime_->time()));
    runtime_->add_system(std::make_shared<ProfileNoticeToast>(profile_notice_));
    // Input before the UI: the pointer events of a frame are the UI's in that frame.
    runtime_->add_system(std::make_shared<InputRouter>(*runtime_));
    runtime_->add_system(std::make_shared<UiSystem>());
    // The sky and ambient light the renderer reads, and the particles' late step.
    runtime_->add_system(std::make_shared<RenderSettings>());
    runtime_->add_system(std::make_shared<ParticleSimulator>());
    // The ads manager serves every scene from the first on, whichever scene the game
    // starts in, and survives every scene change.
    SceneObject& ads = runtime_->survivors().create_object("AdsManager");
    ads.add_component<AdsManager>();
    ads.mark_survivor();
  }
  const std::string target = scene.empty() ? kStartupScene : scene;
  return runtime_->load_scene_now(target);
}

}  // namespace tr
