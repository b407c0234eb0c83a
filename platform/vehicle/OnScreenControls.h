#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"

namespace tr {

class UiSystem;

// The touch-screen driving controls. The panel of the chosen control mode
// (Runtime::globals().control_mode) is shown and the others hidden, and its widgets feed
// the virtual axes the player's vehicle reads:
//   buttons  - the left and right arrow buttons, held down, steer fully;
//   wheel    - the steering-wheel image, dragged round by a finger, steers in
//              proportion to its angle (wheel_lock degrees either way is full lock) and
//              turns back to the centre when let go;
//   tilt     - the axis "Tilt" (-1..1, the device's roll, which the front-end writes)
//              steers, times tilt_sensitivity;
//   joystick - a finger dragged inside the joystick area steers (sideways) and drives
//              (up forward, down backward), full at the area's edge.
// The accelerate, brake and handbrake buttons drive in the buttons, wheel and tilt
// modes ("Vertical" is accelerate minus brake, "Jump" the handbrake). The arrow
// buttons' looks drawn elsewhere (arrow_looks: the HUD's labelled plates) show in the
// buttons mode only, so the wheel and the tilt hint have that corner to themselves.
//
// An axis is written only when what these controls ask for changes, so the keyboard,
// a gamepad or the automation harness can hold an axis while the screen is untouched.
class OnScreenControls final : public ComponentOf<OnScreenControls> {
 public:
  static void describe(Describe<OnScreenControls>& d);

  // What the controls ask for now (steer, throttle, handbrake).
  [[nodiscard]] float steer() const { return steer_; }
  [[nodiscard]] float throttle() const { return throttle_; }
  [[nodiscard]] float handbrake() const { return handbrake_; }
  // The steering wheel's angle, degrees, positive clockwise.
  [[nodiscard]] float wheel_angle() const { return wheel_angle_; }

  void on_frame() override;

  Ref<SceneObject> buttons_panel;
  Ref<SceneObject> wheel_panel;
  Ref<SceneObject> tilt_panel;
  Ref<SceneObject> joystick_panel;
  Ref<SceneObject> pedals_panel;
  Ref<Button> left_button;
  Ref<Button> right_button;
  Ref<Button> accelerate_button;
  Ref<Button> brake_button;
  Ref<Button> handbrake_button;
  Ref<Image> steering_wheel;
  std::vector<Ref<SceneObject>> arrow_looks;
  float wheel_lock = 270.0F;          // degrees either way for full lock
  float wheel_return_speed = 540.0F;  // degrees per second back to the centre
  float tilt_sensitivity = 1.5F;
  Ref<Image> joystick_area;
  Ref<UiRect> joystick_knob;

 private:
  static constexpr int kPointers = 10;

  void show_panels(int mode);
  void update_wheel(const UiSystem& ui, double dt);
  void update_joystick(const UiSystem& ui);
  void write_axis(const char* name, float value, float& written);

  std::optional<int> shown_mode_;
  int wheel_pointer_ = -1;
  float wheel_grip_angle_ = 0.0F;  // pointer angle when last seen, degrees
  float wheel_angle_ = 0.0F;
  int joystick_pointer_ = -1;
  Vec2 joystick_{0.0F};
  float steer_ = 0.0F;
  float throttle_ = 0.0F;
  float handbrake_ = 0.0F;
  // What was last written to each axis; untouched controls ask for nothing.
  float written_steer_ = 0.0F;
  float written_throttle_ = 0.0F;
  float written_handbrake_ = 0.0F;
};

}  // namespace tr
