#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Host.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Runtime.h"

namespace tr {

struct GameOptions {
  std::filesystem::path data_dir;     // empty: the default data folder
  std::filesystem::path content_dir;  // empty: found next to the binary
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
  // False (logged) when `scene` is not a scene of the game.
  bool start(const std::string& scene = "");
  [[nodiscard]] Runtime* runtime() const { return runtime_.get(); }
  [[nodiscard]] KeyValueStore& store() const { return *store_; }
  [[nodiscard]] const std::filesystem::path& data_dir() const { return data_dir_; }
  [[nodiscard]] const std::filesystem::path& content_dir() const { return content_dir_; }
  [[nodiscard]] Host& host() const { return *host_; }

 private:
  std::filesystem::path data_dir_;
  std::filesystem::path content_dir_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<KeyValueStore> store_;
  std::unique_ptr<Runtime> runtime_;
};

// $XDG_DATA_HOME/trashroute, else ~/.local/share/trashroute.
[[nodiscard]] std::filesystem::path default_data_dir();
// TRASHROUTE_DATA, else content/ beside the binary, else under the install prefix,
// else the source tree's content/.
[[nodiscard]] std::filesystem::path find_content_dir();

}  // namespace tr
