#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Host.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Runtime.h"
#include "platform/store/ProfileLock.h"

namespace tr {

// A build or scene setting given on the command line (--setting NAME=VALUE).
struct SettingOverride {
  std::string name;
  std::string value;
};

struct GameOptions {
  std::filesystem::path data_dir;     // empty: the default data folder
  std::filesystem::path content_dir;  // empty: found next to the binary
  // Seeds the runtime's generator; none: a fresh seed from the system for each run.
  std::optional<std::uint32_t> seed;
  // Keeps the profile in memory, away from the data folder (which is then not made,
  // and no log file is written): a replay never touches the player's profile.
  bool memory_profile = false;
  // Applied over content/settings/build.json, in order.
  std::vector<SettingOverride> settings;
};

// The game as a whole: its data folder, log file and profile, and the runtime with
// the game's types and scenes. The headless runner and the desktop front-end both
// drive a Game.
class Game {
 public:
  explicit Game(GameOptions options, std::unique_ptr<Host> host = nullptr);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Creates the runtime and boots from the start-up scene, or loads `scene` directly.
  // False (logged) when `scene` is not a scene of the game or a setting override
  // names no setting of the build (check them first with check_setting_overrides).
  bool start(const std::string& scene = "");
  // The seed the runtime's generator starts from.
  [[nodiscard]] std::uint32_t seed() const { return seed_; }
  [[nodiscard]] Runtime* runtime() const { return runtime_.get(); }
  [[nodiscard]] KeyValueStore& store() const { return *store_; }
  [[nodiscard]] const std::filesystem::path& data_dir() const { return data_dir_; }
  [[nodiscard]] const std::filesystem::path& content_dir() const { return content_dir_; }
  [[nodiscard]] Host& host() const { return *host_; }
  // Empty, or why this game must not run: its data folder is in use by another
  // running game. The store is then a memory one that was never filled, the folder's
  // profile is not touched, and start() refuses.
  [[nodiscard]] const std::string& refusal() const { return refusal_; }
  // Empty, or what the player is told about their profile this run (in the log, and
  // as a toast when the main menu shows): that progress will not be saved, or that a
  // damaged profile was set aside.
  [[nodiscard]] const std::string& profile_notice() const { return profile_notice_; }

 private:
  std::filesystem::path data_dir_;
  std::filesystem::path content_dir_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<ProfileLock> lock_;  // held for the game's lifetime, before the store opens
  std::unique_ptr<KeyValueStore> store_;
  std::unique_ptr<Runtime> runtime_;
  std::vector<SettingOverride> settings_;
  std::uint32_t seed_ = 0;
  std::string refusal_;
  std::string profile_notice_;
};

// The scene the game boots into when no scene is asked for.
[[nodiscard]] std::string startup_scene_name();
// Empty when `scene` is a scene of the game; otherwise a one-line error that lists
// the scenes there are.
[[nodiscard]] std::string check_scene_name(const std::string& scene);
// Empty when `dir` can be the data folder (it is one, or does not exist yet);
// otherwise a one-line error.
[[nodiscard]] std::string check_data_dir(const std::filesystem::path& dir);
// Checks each override against the content folder's build settings file; false with a
// one-line `error` for the first that names no setting or has a malformed value.
[[nodiscard]] bool check_setting_overrides(const std::filesystem::path& content_dir,
                                           const std::vector<SettingOverride>& overrides, std::string& error);

// $XDG_DATA_HOME/trashroute, else ~/.local/share/trashroute.
[[nodiscard]] std::filesystem::path default_data_dir();
// TRASHROUTE_DATA, else content/ beside the binary, else under the install prefix,
// else the source tree's content/.
[[nodiscard]] std::filesystem::path find_content_dir();

}  // namespace tr
