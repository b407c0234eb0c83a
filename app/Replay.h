#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/Game.h"
#include "platform/input/InputRecording.h"

namespace tr {

// Records a run of the game: the start (scene, seed, settings overrides, the profile as
// it was) and every input event the runtime's router hears, with its frame.
class RunRecorder {
 public:
  // Takes the start; call just before game.start(scene). An empty scene is the
  // start-up scene.
  void begin(const Game& game, const std::string& scene, const std::vector<SettingOverride>& settings);
  // Listens to the started game's router from now on.
  void attach(Runtime& runtime);
  // The recording up to now (its end is the runtime's frame count).
  [[nodiscard]] InputRecording finish(const Runtime& runtime) const;
  // finish() written to `file`; false with a one-line `error`.
  [[nodiscard]] bool write(const Runtime& runtime, const std::filesystem::path& file, std::string& error) const;
  [[nodiscard]] bool begun() const { return begun_; }

 private:
  InputRecording recording_;
  bool begun_ = false;
};

// The line a run ends in: "state SCENE frame F player X Y Z speed S cash C unlocked U".
// Positions in fixed decimals, so a replay's line is the same byte for byte.
[[nodiscard]] std::string state_digest(Runtime& runtime);

// Plays a recording in a fresh game (profile in memory, the recording's seed and
// settings) at the fixed step up to its end frame. The digest, or nullopt with a
// one-line `error` when the game cannot start as the recording says.
[[nodiscard]] std::optional<std::string> replay_recording(const InputRecording& recording, std::string& error,
                                                          const std::filesystem::path& content_dir = {});

// A recording file as read, or nullopt with a one-line `error` (missing, malformed).
[[nodiscard]] std::optional<InputRecording> read_recording(const std::filesystem::path& file, std::string& error);

}  // namespace tr
