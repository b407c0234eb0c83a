#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace tr {

// Named virtual input axes ("Horizontal", "Vertical", "Jump", "Mouse X", ...) and the
// keys held down ("Space", "Left", "A", ...). Front ends and the harness feed them
// through the input router; the game and the vehicle kit read them.
class Input {
 public:
  // The primary pointer's button (the mouse's left button, the first finger) for the
  // world beneath the UI: held now, and whether it went down or up since the last frame.
  struct PointerButton {
    bool held = false;
    bool pressed = false;
    bool released = false;
  };

  using Axes = std::map<std::string, float, std::less<>>;

  [[nodiscard]] float axis(std::string_view name) const;
  void set_axis(std::string_view name, float value);
  // Every axis written so far (absent ones read 0).
  [[nodiscard]] const Axes& axes() const { return axes_; }

  // True while the key of that name is held.
  [[nodiscard]] bool key(std::string_view name) const;
  void set_key(std::string_view name, bool held);

  [[nodiscard]] const PointerButton& pointer_button() const { return pointer_button_; }
  void set_pointer_button(const PointerButton& button) { pointer_button_ = button; }
  // The secondary button (the mouse's right button), the same way.
  [[nodiscard]] const PointerButton& secondary_button() const { return secondary_button_; }
  void set_secondary_button(const PointerButton& button) { secondary_button_ = button; }
  // Where the mouse (or the first finger) is, in screen pixels from the bottom-left
  // corner, as of the start of this frame.
  [[nodiscard]] const Vec2& pointer_position() const { return pointer_position_; }
  void set_pointer_position(const Vec2& at) { pointer_position_ = at; }
  // The screen's size in pixels, as of the start of this frame.
  [[nodiscard]] const Vec2& screen_size() const { return screen_size_; }
  void set_screen_size(const Vec2& pixels) { screen_size_ = pixels; }

  void clear();

 private:
  PointerButton pointer_button_;
  PointerButton secondary_button_;
  Vec2 pointer_position_{0.0F};
  Vec2 screen_size_{1.0F};
  Axes axes_;
  std::set<std::string, std::less<>> keys_;
};

}  // namespace tr
