#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "platform/core/Runtime.h"
#include "platform/input/AdsOverlay.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputMap.h"

namespace tr {

// The profile key that keeps the game running when its window loses focus (1).
inline constexpr const char* kIgnoreFocusLossKey = "IgnoreFocusLoss";

// Where the devices' input goes: the desktop front-end, the automation harness and a
// replayed recording all feed it the same device-level events, so each does exactly
// what the mouse, the touch screen, the keyboard and the gamepad do.
//
// While a full-screen ad shows, it takes all of that: presses and keys reach only the
// ad (Esc its close button, Enter its call to action), the axes stay as the ad found
// them and the world's pointer button is up. Otherwise a pointer press goes to the ads
// overlay first (a banner takes it), then to the UI; what the UI does not take reaches the world through the pointer
// axes
// ("Mouse X", "Mouse Y": painting, orbit drags) and the tilt. Keys and the gamepad
// hold the driving axes (InputMap) and the runtime's held keys, and press the
// shortcut buttons (Esc: pause, resume, back; Enter: the selected button; Tab and the
// arrows: move the selection).
//
// Events are applied the moment they are fed (a press reaches the UI's queue, which
// handles it at the start of the next frame); the axes they hold are written at the
// start of every frame (begin_frame), each only when its value changed, so on-screen
// controls and the harness can hold an axis while no device moves it. Add the router
// before the UI system, so a frame's pointer events are the UI's in that same frame.
//
// A recorder, when set, hears every event with the frame it is applied at (the count of
// frames run so far), and, at the start of each frame, every axis that something
// other than the router (the harness, an autopilot) wrote between frames.
class InputRouter final : public System {
 public:
  using Recorder = std::function<void(std::uint64_t frame, const InputEvent& event)>;

  explicit InputRouter(Runtime& runtime);

  // Applies one event (and tells the recorder).
  void feed(const InputEvent& event);

  // The same, one call per kind. Positions are canvas units (kCanvasWidth ×
  // kCanvasHeight, origin top-left). Pointer 0 is the mouse's left button and the first
  // finger, 1 the right button, 2 and up further fingers.
  void pointer_down(int pointer, const Vec2& at);
  void pointer_move(int pointer, const Vec2& at);
  void pointer_up(int pointer, const Vec2& at);
  // Wheel notches at the primary pointer's position.
  void scroll(float notches);
  void key_down(Key key, bool shift = false, bool repeat = false);
  void key_up(Key key);
  void set_pad_axis(GamepadAxis axis, float value);
  void pad_button(GamepadButton button, bool down);
  void pad_lost();
  // A motion sensor's tilt; it holds the "Tilt" axis for half a second after each
  // report, after which the pointer's place across the screen steers again.
  void sensor_tilt(float tilt);
  // The window lost the keyboard: keys and presses are let go (presses end where
  // nothing can be clicked); with `pause`, gameplay pauses unless the profile's
  // IgnoreFocusLoss is 1.
  void focus_lost(bool pause);
  // The screen's size in pixels (the UI is laid out for it).
  void set_screen_size(const Vec2& pixels);
  void set_axis(std::string_view name, float value);

  // Esc (or a gamepad's B or Start): the close button of an ad that may be closed, the
  // pause button in gameplay, resume while paused, back in the menus.
  void press_escape();

  [[nodiscard]] const InputMap& input_map() const { return map_; }
  [[nodiscard]] const AdsOverlay& ads_overlay() const { return ads_; }
  // Where a pointer last was (canvas units); nullopt before it was seen.
  [[nodiscard]] std::optional<Vec2> pointer_position(int pointer) const;
  [[nodiscard]] bool pointer_held(int pointer) const { return held_.contains(pointer); }
  [[nodiscard]] const Vec2& screen_size() const { return screen_; }

  // Hears every event from now on; an empty function stops it.
  void set_recorder(Recorder recorder);

  void begin_frame(Runtime& runtime) override;
  void render(Runtime& runtime) override;

  // Canvas units to screen pixels (origin bottom-left) and back, on this screen.
  [[nodiscard]] Vec2 to_screen(const Vec2& canvas) const;
  [[nodiscard]] Vec2 to_canvas(const Vec2& screen) const;

 private:
  void apply(const InputEvent& event);
  void press(int pointer, const Vec2& at);
  void move(int pointer, const Vec2& at);
  void release(int pointer, const Vec2& at, bool nowhere);
  void navigate_with(Key key);
  void write_tilt(Runtime& runtime);
  // A full-screen ad covers the game (the runtime holds the scene under it): the ad
  // takes every device, and the game hears nothing.
  [[nodiscard]] bool covered() const;
  [[nodiscard]] bool ads_showing() const;
  // Enter (a gamepad's A) on a showing ad: its call-to-action button.
  void press_ad_action();
  // The moment an ad comes: presses the game held end off-screen.
  void take_from_game();

  Runtime& runtime_;
  InputMap map_;
  AdsOverlay ads_;
  Recorder recorder_;
  Vec2 screen_{kCanvasWidth, kCanvasHeight};
  std::map<int, Vec2> positions_;  // canvas units
  std::map<int, bool> held_;       // pointers held down
  std::map<int, bool> ads_held_;   // ... of which the ads overlay took the press
  float tilt_ = 0.0F;
  std::optional<float> tilt_written_;
  bool tilt_seen_ = false;  // a pointer or a sensor has steered: the router owns "Tilt"
  double tilt_from_sensor_until_ = -1.0;
  Input::Axes axes_after_frame_;  // the axes as the last frame left them
  // The primary button's presses and releases since the last frame that the ads
  // overlay did not take: the world's pointer button (Input::pointer_button).
  bool primary_pressed_ = false;
  bool primary_released_ = false;
  // The same for the secondary button (the mouse's right button).
  bool secondary_pressed_ = false;
  bool secondary_released_ = false;
  bool was_covered_ = false;
};

}  // namespace tr
