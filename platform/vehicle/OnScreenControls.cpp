/*
 * Turns touches on the screen widgets into steering, throttle and handbrake values and passes them
 * on as virtual axes. Each frame first matches the panels to the control mode, then works out the
 * three values from that mode's widgets, and last writes the axes that changed. The wheel and the
 * joystick each remember the pointer that grabbed them, so a drag goes on when the finger leaves
 * the widget and ends when it lifts or the mode changes.
 */
#include "platform/vehicle/OnScreenControls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/ui/UiSystem.h"

namespace tr {

namespace {

constexpr float kDegrees = 57.29578F;

bool held(const Ref<Button>& button) {
  // A button that is inactive or disabled counts as released, so a hidden panel cannot keep an
  // axis pressed.
  const Button* b = button.get();
  return b != nullptr && b->active_and_enabled() && b->pressed();
}

void set_shown(const Ref<SceneObject>& panel, bool shown) {
  if (SceneObject* p = panel.get(); p != nullptr && p->active_self() != shown) {
    p->set_active(shown);
  }
}

// Angle of a screen point round a centre, degrees, growing clockwise on screen.
float clockwise_angle(const Vec2& centre, const Vec2& point) {
  // With y growing upwards, atan2 grows anticlockwise, hence the minus: a point right of the
  // centre gives 0, one straight below gives 90.
  return -std::atan2(point.y - centre.y, point.x - centre.x) * kDegrees;
}

}  // namespace

void OnScreenControls::describe(Describe<OnScreenControls>& d) {
  d.name("OnScreenControls");
  d.field("buttons_panel", &OnScreenControls::buttons_panel);
  d.field("wheel_panel", &OnScreenControls::wheel_panel);
  d.field("tilt_panel", &OnScreenControls::tilt_panel);
  d.field("joystick_panel", &OnScreenControls::joystick_panel);
  d.field("pedals_panel", &OnScreenControls::pedals_panel);
  d.field("left_button", &OnScreenControls::left_button);
  d.field("right_button", &OnScreenControls::right_button);
  d.field("accelerate_button", &OnScreenControls::accelerate_button);
  d.field("brake_button", &OnScreenControls::brake_button);
  d.field("handbrake_button", &OnScreenControls::handbrake_button);
  d.field("steering_wheel", &OnScreenControls::steering_wheel);
  d.field("arrow_looks", &OnScreenControls::arrow_looks);
  d.field("wheel_lock", &OnScreenControls::wheel_lock);
  d.field("wheel_return_speed", &OnScreenControls::wheel_return_speed);
  d.field("tilt_sensitivity", &OnScreenControls::tilt_sensitivity);
  d.field("joystick_area", &OnScreenControls::joystick_area);
  d.field("joystick_knob", &OnScreenControls::joystick_knob);
}

void OnScreenControls::show_panels(int mode) {
  // The remembered mode starts empty, so the first call sets every panel. Later calls do nothing
  // until the mode changes, which also keeps a running drag from being dropped every frame.
  if (shown_mode_ == mode) {
    return;
  }
  shown_mode_ = mode;
  set_shown(buttons_panel, mode == static_cast<int>(ControlMode::Buttons));
  set_shown(wheel_panel, mode == static_cast<int>(ControlMode::Wheel));
  set_shown(tilt_panel, mode == static_cast<int>(ControlMode::Tilt));
  set_shown(joystick_panel, mode == static_cast<int>(ControlMode::Joystick));
  set_shown(pedals_panel, mode != static_cast<int>(ControlMode::Joystick));
  for (const Ref<SceneObject>& look : arrow_looks) {
    set_shown(look, mode == static_cast<int>(ControlMode::Buttons));
  }
  // A drag in progress belongs to the panel it began on.
  wheel_pointer_ = -1;
  joystick_pointer_ = -1;
  joystick_ = Vec2(0.0F);
}

void OnScreenControls::update_wheel(const UiSystem& ui, double dt) {
  const Image* wheel = steering_wheel.get();
  const bool usable = wheel != nullptr && wheel->active_and_enabled();
  const Rect area = usable ? ui_rect_of(wheel->object()) : Rect{};
  const Vec2 centre = area.center();
  if (wheel_pointer_ >= 0 && !ui.pointer(wheel_pointer_).held) {
    wheel_pointer_ = -1;
  }
  if (wheel_pointer_ < 0 && usable && !area.empty()) {
    for (int p = 0; p < kPointers; ++p) {
      const PointerState s = ui.pointer(p);
      // Only a touch that begins inside the wheel grabs it; a finger sliding in from elsewhere is
      // ignored.
      if (s.went_down && s.held && area.contains(s.position)) {
        wheel_pointer_ = p;
        wheel_grip_angle_ = clockwise_angle(centre, s.position);
        break;
      }
    }
  }
  // At least one degree, so the division that gives the steering below cannot be by zero.
  const float lock = std::max(1.0F, wheel_lock);
  if (wheel_pointer_ >= 0) {
    const PointerState s = ui.pointer(wheel_pointer_);
    // Within one unit of the centre the angle is mostly noise, so the wheel stays put and the last
    // grip angle is kept.
    if (glm::length(s.position - centre) > 1.0F) {
      const float angle = clockwise_angle(centre, s.position);
      // Adding up small turns lets the wheel go past half a circle. From 179 to -179 degrees the
      // raw difference is -358; rounding -358/360 gives -1, so the turn becomes +2.
      float turn = angle - wheel_grip_angle_;
      // The shorter way round: a finger crossing the left of the wheel does not spin it.
      turn -= 360.0F * std::round(turn / 360.0F);
      wheel_grip_angle_ = angle;
      wheel_angle_ = std::clamp(wheel_angle_ + turn, -lock, lock);
    }
  } else {
    // At 540 degrees per second, a frame of 1/60 s takes off 9 degrees; the max and min below stop
    // the wheel at zero instead of letting it swing past.
    const float back = float(std::max(0.0, dt)) * std::max(0.0F, wheel_return_speed);
    wheel_angle_ = wheel_angle_ > 0.0F ? std::max(0.0F, wheel_angle_ - back) : std::min(0.0F, wheel_angle_ + back);
  }
  if (wheel != nullptr) {
    // A positive rotation about z is anticlockwise, while wheel_angle_ is positive clockwise;
    // angleAxis takes radians.
    steering_wheel->object().set_local_rotation(glm::angleAxis(-wheel_angle_ / kDegrees, Vec3(0.0F, 0.0F, 1.0F)));
  }
  steer_ = wheel_angle_ / lock;
}

void OnScreenControls::update_joystick(const UiSystem& ui) {
  const Image* pad = joystick_area.get();
  const bool usable = pad != nullptr && pad->active_and_enabled();
  const Rect area = usable ? ui_rect_of(pad->object()) : Rect{};
  if (joystick_pointer_ >= 0 && !ui.pointer(joystick_pointer_).held) {
    joystick_pointer_ = -1;
  }
  if (joystick_pointer_ < 0 && usable && !area.empty()) {
    for (int p = 0; p < kPointers; ++p) {
      const PointerState s = ui.pointer(p);
      if (s.went_down && s.held && area.contains(s.position)) {
        joystick_pointer_ = p;
        break;
      }
    }
  }
  joystick_ = Vec2(0.0F);
  if (joystick_pointer_ >= 0 && !area.empty()) {
    const Vec2 half = area.size() * 0.5F;
    // Each direction is divided by its own half size, so the edge is 1 even on an oblong area. A
    // finger in the corner gives (1, 1), length 1.41, and is pulled back to about (0.71, 0.71).
    const Vec2 offset = (ui.pointer(joystick_pointer_).position - area.center()) / half;
    const float length = glm::length(offset);
    joystick_ = length > 1.0F ? offset / length : offset;
  }
  if (UiRect* knob = joystick_knob.get()) {
    // With no usable area both factors are zero, so the knob goes back to its anchor.
    const Vec2 half = area.empty() ? Vec2(0.0F) : area.size() * 0.5F;
    const float scale = knob->scale() > 0.0F ? knob->scale() : 1.0F;
    knob->set_anchored_position(joystick_ * half / scale);
  }
  steer_ = joystick_.x;
  throttle_ = joystick_.y;
}

void OnScreenControls::write_axis(const char* name, float value, float& written) {
  // Untouched controls match the initial zeros and write nothing. Letting go changes the value
  // once, so a single zero is written and the axis is then left to other sources.
  if (written == value) {
    return;
  }
  written = value;
  Runtime::current().input().set_axis(name, value);
}

void OnScreenControls::on_frame() {
  Runtime& runtime = Runtime::current();
  const int mode = static_cast<int>(runtime.globals().control_mode);
  show_panels(mode);
  const UiSystem* ui = runtime.system<UiSystem>();
  const double dt = runtime.time().unscaled_delta;

  // Cleared first, so a mode whose widgets cannot be read asks for nothing instead of repeating
  // the last frame.
  steer_ = 0.0F;
  throttle_ = 0.0F;
  handbrake_ = 0.0F;
  if (mode == static_cast<int>(ControlMode::Joystick)) {
    if (ui != nullptr) {
      update_joystick(*ui);
    }
  } else {
    // Holding both pedals cancels out to 0.
    throttle_ = (held(accelerate_button) ? 1.0F : 0.0F) - (held(brake_button) ? 1.0F : 0.0F);
    handbrake_ = held(handbrake_button) ? 1.0F : 0.0F;
    if (mode == static_cast<int>(ControlMode::Wheel)) {
      if (ui != nullptr) {
        update_wheel(*ui, dt);
      }
    } else if (mode == static_cast<int>(ControlMode::Tilt)) {
      const float tilt = runtime.input().axis("Tilt");
      // With the default sensitivity of 1.5, a tilt of 0.5 steers 0.75, and about 0.67 already
      // reaches full lock.
      steer_ = std::isfinite(tilt) ? std::clamp(tilt * tilt_sensitivity, -1.0F, 1.0F) : 0.0F;
    } else {
      steer_ = (held(right_button) ? 1.0F : 0.0F) - (held(left_button) ? 1.0F : 0.0F);
    }
  }
  write_axis("Horizontal", steer_, written_steer_);
  write_axis("Vertical", throttle_, written_throttle_);
  write_axis("Jump", handbrake_, written_handbrake_);
}

}  // namespace tr
