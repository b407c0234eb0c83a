#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string_view>

#include "platform/core/Input.h"

namespace tr {

// The keys the desktop front-end gives a meaning to; the window's key codes are
// translated to these at the edge, so the mapping below is plain data.
enum class Key {
  Unknown,
  Left,
  Right,
  Up,
  Down,
  A,
  D,
  W,
  S,
  E,
  F,
  R,
  Space,
  Escape,
  Enter,
  Tab,
  F11,
  F12,
};

// A held key adds `direction` to its axis; opposite keys held together cancel out.
struct KeyAxis {
  Key key;
  std::string_view axis;
  float direction;
};

inline constexpr std::array<KeyAxis, 9> kKeyAxes{{
    {Key::Left, "Horizontal", -1.0F},
    {Key::A, "Horizontal", -1.0F},
    {Key::Right, "Horizontal", 1.0F},
    {Key::D, "Horizontal", 1.0F},
    {Key::Up, "Vertical", 1.0F},
    {Key::W, "Vertical", 1.0F},
    {Key::Down, "Vertical", -1.0F},
    {Key::S, "Vertical", -1.0F},
    {Key::Space, "Jump", 1.0F},
}};

enum class GamepadAxis { LeftX = 0, LeftY = 1, TriggerLeft = 2, TriggerRight = 3, RightX = 4, RightY = 5 };

// The right stick looks round: it holds the "Look X" and "Look Y" axes (-1..1, y up),
// which the orbit cameras turn by as a drag does.

// Axis units per pixel of pointer motion and per wheel notch, as the game's cameras
// expect them.
inline constexpr float kMouseAxisPerPixel = 0.1F;
inline constexpr float kScrollAxisPerNotch = 0.1F;
// Stick travel below this share reads as centred.
inline constexpr float kStickDeadZone = 0.15F;

// Turns the desktop's devices into the runtime's named axes ("Horizontal",
// "Vertical", "Jump", "Look X", "Look Y", "Mouse X", "Mouse Y", "Mouse ScrollWheel"). Keys and gamepad
// add up (each clamped to -1..1) and are written only when their value changes, so the
// on-screen driving controls, which do the same, can hold an axis while no key is
// down. Pointer motion and the wheel are per frame: apply() writes what came since
// the previous apply() and starts over.
class InputMap {
 public:
  void key_down(Key key) { held_.insert(key); }
  void key_up(Key key) { held_.erase(key); }
  // Lets go of every key (the window lost the keyboard, so the releases never come).
  void release_all();
  [[nodiscard]] bool held(Key key) const { return held_.contains(key); }

  // Raw stick or trigger position: sticks -1..1 (SDL's y grows downwards, so the
  // stick pushed away from the player is negative), triggers 0..1.
  void set_gamepad_axis(GamepadAxis axis, float value);
  void set_gamepad_jump(bool held) { pad_jump_ = held; }
  void clear_gamepad();

  void add_pointer_motion(float dx_pixels, float dy_pixels);
  void add_wheel(float notches) { wheel_ += notches; }
  // Forgets pointer motion and wheel notches not yet applied (they went to an ad).
  void drop_motion() {
    motion_x_ = 0.0F;
    motion_y_ = 0.0F;
    wheel_ = 0.0F;
  }

  // The value the keys and the gamepad give an axis now.
  [[nodiscard]] float axis(std::string_view name) const;
  // Writes every axis into `input`; pointer motion and the wheel are consumed.
  void apply(Input& input);

 private:
  [[nodiscard]] float keys(std::string_view axis) const;

  std::set<Key> held_;
  std::array<float, 6> pad_{};
  bool pad_jump_ = false;
  // Horizontal, Vertical, Jump, Look X, Look Y as last written; at rest until a device
  // moves them, so an axis the harness or the game holds from the start is left alone.
  std::array<float, 5> written_{};
  float motion_x_ = 0.0F;
  float motion_y_ = 0.0F;
  float wheel_ = 0.0F;
};

// A stick value with the dead zone removed and the rest rescaled to reach 1.
[[nodiscard]] float apply_dead_zone(float value);

}  // namespace tr
