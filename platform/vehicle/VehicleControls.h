#pragma once

#include "platform/core/Input.h"
#include "platform/physics/VehicleModel.h"

namespace tr {

// What a driver does this step, whoever the driver is: the keyboard, a gamepad and the
// on-screen controls (all through the virtual axes), the automation harness or an
// autopilot.
struct VehicleControls {
  float steer = 0.0F;      // -1..1, positive to the right ("Horizontal")
  float throttle = 0.0F;   // -1..1: forward; backward brakes, then reverses ("Vertical")
  float handbrake = 0.0F;  // 0..1 ("Jump")

  // From the axes "Horizontal", "Vertical" and "Jump", clamped to their ranges.
  [[nodiscard]] static VehicleControls from_axes(const Input& input);
  // For the vehicle model: throttle, no separate foot brake, handbrake, steering.
  [[nodiscard]] VehicleInput to_input() const;
};

}  // namespace tr
