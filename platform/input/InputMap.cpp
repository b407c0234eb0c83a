/*
 * Merges held keys, the gamepad and pointer motion into the named axes of Input. Keys and stick
 * positions last until they change or are cleared, while motion and wheel steps add up until
 * apply() writes them out and starts again from zero.
 */
#include "platform/input/InputMap.h"

#include <algorithm>
#include <cmath>

namespace tr {

float apply_dead_zone(float value) {
  if (!std::isfinite(value)) {
    return 0.0F;
  }
  const float magnitude = std::abs(value);
  if (magnitude <= kStickDeadZone) {
    return 0.0F;
  }
  // Rescales what lies beyond the dead zone so the output starts at 0 instead of jumping: with a
  // zone of 0.2, an input of 0.6 would give 0.4 / 0.8 = 0.5.
  const float scaled = std::min(1.0F, (magnitude - kStickDeadZone) / (1.0F - kStickDeadZone));
  return std::copysign(scaled, value);
}

void InputMap::release_all() { held_.clear(); }

void InputMap::set_gamepad_axis(GamepadAxis axis, float value) {
  // Clamping would let a NaN through, so non-finite values become 0 first. The dead zone is
  // applied on reading, in axis().
  pad_[static_cast<std::size_t>(axis)] = std::isfinite(value) ? std::clamp(value, -1.0F, 1.0F) : 0.0F;
}

void InputMap::clear_gamepad() {
  pad_.fill(0.0F);
  pad_jump_ = false;
}

void InputMap::add_pointer_motion(float dx_pixels, float dy_pixels) {
  motion_x_ += dx_pixels;
  motion_y_ += dy_pixels;
}

float InputMap::keys(std::string_view axis) const {
  float sum = 0.0F;
  for (const KeyAxis& binding : kKeyAxes) {
    if (binding.axis == axis && held_.contains(binding.key)) {
      sum += binding.direction;
    }
  }
  // Two keys of the same direction (Left and A) still give one full step.
  return std::clamp(sum, -1.0F, 1.0F);
}

float InputMap::axis(std::string_view name) const {
  float pad = 0.0F;
  if (name == "Horizontal") {
    pad = apply_dead_zone(pad_[static_cast<std::size_t>(GamepadAxis::LeftX)]);
  } else if (name == "Vertical") {
    // Stick y grows downwards, hence the minus sign. The triggers get no dead zone, and both
    // pulled fully cancel to 0.
    const float stick = -apply_dead_zone(pad_[static_cast<std::size_t>(GamepadAxis::LeftY)]);
    const float triggers = pad_[static_cast<std::size_t>(GamepadAxis::TriggerRight)] -
                           pad_[static_cast<std::size_t>(GamepadAxis::TriggerLeft)];
    // Stick and triggers are two ways to do the same thing: the stronger one counts.
    pad = std::abs(stick) >= std::abs(triggers) ? stick : triggers;
  } else if (name == "Jump") {
    pad = pad_jump_ ? 1.0F : 0.0F;
  } else if (name == "Look X") {
    // The look axes return here, so key bindings do not add to them.
    return apply_dead_zone(pad_[static_cast<std::size_t>(GamepadAxis::RightX)]);
  } else if (name == "Look Y") {
    return -apply_dead_zone(pad_[static_cast<std::size_t>(GamepadAxis::RightY)]);
  }
  // Keys and pad add up: a key at 1 and a stick at 0.5 clamp to 1, and opposite full inputs give
  // 0.
  return std::clamp(keys(name) + pad, -1.0F, 1.0F);
}

void InputMap::apply(Input& input) {
  static constexpr std::array<std::string_view, 5> kHeld{"Horizontal", "Vertical", "Jump", "Look X", "Look Y"};
  for (std::size_t i = 0; i < kHeld.size(); ++i) {
    const float value = axis(kHeld[i]);
    // Writing only changes leaves a value that other code put on the axis in place until the
    // device's own value moves.
    if (value != written_[i]) {
      input.set_axis(kHeld[i], value);
      written_[i] = value;
    }
  }
  // Written on each call, even when 0, so that the previous motion does not linger on the axis.
  input.set_axis("Mouse X", motion_x_ * kMouseAxisPerPixel);
  input.set_axis("Mouse Y", motion_y_ * kMouseAxisPerPixel);
  input.set_axis("Mouse ScrollWheel", wheel_ * kScrollAxisPerNotch);
  motion_x_ = 0.0F;
  motion_y_ = 0.0F;
  wheel_ = 0.0F;
}

}  // namespace tr
