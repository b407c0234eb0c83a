#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/input/InputMap.h"

namespace tr {

// The canvas that device positions are given in: 1280×720 units spread over the whole
// screen, origin at the top-left corner, y downwards. Recordings keep positions in these
// units, so a run replays the same on a screen of any size.
inline constexpr float kCanvasWidth = 1280.0F;
inline constexpr float kCanvasHeight = 720.0F;

// The gamepad buttons the game gives a meaning to.
enum class GamepadButton { A, B, X, Start, DpadUp, DpadDown, DpadLeft, DpadRight };

// One change of a device, as the input router takes it. Which fields count depends on
// the kind; the others stay at their defaults (so events compare equal field by field).
struct InputEvent {
  enum class Kind {
    PointerDown,  // pointer, at
    PointerMove,  // pointer, at
    PointerUp,    // pointer, at
    Scroll,       // value: wheel notches, positive away from the user
    KeyDown,      // key, shift, repeat (a key held long enough to repeat)
    KeyUp,        // key
    PadAxis,      // pad_axis, value: sticks -1..1 (y grows downwards), triggers 0..1
    PadDown,      // button
    PadUp,        // button
    PadLost,      // the gamepad went away: its sticks and buttons read released
    Tilt,         // value: a motion sensor's tilt, -1..1
    FocusLost,    // pause: whether losing focus pauses gameplay
    ScreenSize,   // at: the screen's size in pixels
    Axis,         // name, value: a virtual axis written directly (the harness, an autopilot)
  };

  int pointer = 0;
  Vec2 at{0.0F};
  float value = 0.0F;
  Key key = Key::Unknown;
  GamepadAxis pad_axis = GamepadAxis::LeftX;
  GamepadButton button = GamepadButton::A;
  bool shift = false;
  bool repeat = false;
  bool pause = true;
  std::string name{};
  // Last, so that an event written with designated fields names its kind last.
  Kind kind = Kind::PointerMove;

  bool operator==(const InputEvent&) const = default;
};

// Names as the harness and recordings write them ("Space", "LeftX", "DpadUp").
[[nodiscard]] std::string_view key_name(Key key);
[[nodiscard]] std::optional<Key> key_from_name(std::string_view name);
[[nodiscard]] std::string_view pad_axis_name(GamepadAxis axis);
[[nodiscard]] std::optional<GamepadAxis> pad_axis_from_name(std::string_view name);
[[nodiscard]] std::string_view pad_button_name(GamepadButton button);
[[nodiscard]] std::optional<GamepadButton> pad_button_from_name(std::string_view name);

}  // namespace tr
