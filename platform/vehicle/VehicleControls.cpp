/*
 * Carries a driver's demands from the virtual axes to the vehicle model's input, limiting them at
 * both ends because the public fields can also be filled in directly.
 */
#include "platform/vehicle/VehicleControls.h"

#include <algorithm>
#include <cmath>

namespace tr {

namespace {

// std::clamp would let NaN through, so any non-finite value becomes 0, the neutral position.
float clamped(float value, float lo, float hi) { return std::isfinite(value) ? std::clamp(value, lo, hi) : 0.0F; }

}  // namespace

VehicleControls VehicleControls::from_axes(const Input& input) {
  VehicleControls c;
  c.steer = clamped(input.axis("Horizontal"), -1.0F, 1.0F);
  c.throttle = clamped(input.axis("Vertical"), -1.0F, 1.0F);
  c.handbrake = clamped(input.axis("Jump"), 0.0F, 1.0F);
  return c;
}

VehicleInput VehicleControls::to_input() const {
  VehicleInput in;
  in.throttle = clamped(throttle, -1.0F, 1.0F);
  in.brake = 0.0F;
  in.handbrake = clamped(handbrake, 0.0F, 1.0F);
  in.steer = clamped(steer, -1.0F, 1.0F);
  return in;
}

}  // namespace tr
