#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/KeyValueStore.h"
#include "platform/input/InputEvent.h"

namespace tr {

class InputRouter;

// An input event and the frame it is applied at: the count of frames run before it,
// so frame 0 is before the first frame.
struct TimedInputEvent {
  std::uint64_t frame = 0;
  InputEvent event;
  bool operator==(const TimedInputEvent&) const = default;
};

// A run as its input: where it started (scene, seed, settings given on the command
// line, the profile's keys and values)
// and every input event in the order applied, up to the frame it ended at. Replayed
// at the fixed step from the same start, it gives the same game.
//
// The file is line-based text (docs/automation.md, "Record and replay"):
//   trashroute-recording 1
//   scene "Gameplay"
//   seed 1234
//   setting "configFileUrl" "http://127.0.0.1:8080/catalogue.json"
//   profile int "TotalCash" 500
//   profile string "SelectedCar" "Truck"
//   0 screen 1280 720
//   12 key-down Up
//   30 pointer-down 0 640 360
//   end 3600
// Strings are double-quoted with \" and \\ escapes; numbers are written so they read
// back to the same bits.
struct InputRecording {
  static constexpr int kVersion = 1;

  std::string scene;
  std::uint32_t seed = 0;
  // Build and scene settings overridden for the run (NAME, VALUE), in order.
  std::vector<std::pair<std::string, std::string>> settings;
  std::vector<StoreEntry> profile;
  std::vector<TimedInputEvent> events;
  std::uint64_t end_frame = 0;

  bool operator==(const InputRecording&) const = default;
};

[[nodiscard]] std::string format_recording(const InputRecording& recording);
// The recording a text holds; nullopt with `error` ("line N: why") when it is not one.
[[nodiscard]] std::optional<InputRecording> parse_recording(std::string_view text, std::string& error);

// Plays a recording's events into a router, frame by frame: call apply_due before
// each frame's advance with the count of frames run so far.
class InputPlayback {
 public:
  explicit InputPlayback(const InputRecording& recording) : recording_(recording) {}
  void apply_due(InputRouter& router, std::uint64_t frame);
  [[nodiscard]] bool finished(std::uint64_t frame) const { return frame >= recording_.end_frame; }

 private:
  const InputRecording& recording_;
  std::size_t next_ = 0;
};

}  // namespace tr
