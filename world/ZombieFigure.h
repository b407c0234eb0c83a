#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// A zombie figure on the endless road. Its body is an ordinary dynamic one, so a
// vehicle running into it only shoves it along the ground; this gives the struck
// figure the lift and tumble such a hit has: when its horizontal speed jumps in one
// physics step (nothing on the road but a vehicle moves a figure that fast), it gets
// an upward speed that is a share of the jump, the share growing with the jump, and a
// spin that tips its head away from the hit. A figure is thrown once.
class ZombieFigure final : public ComponentOf<ZombieFigure> {
 public:
  static void describe(Describe<ZombieFigure>& d);

  void on_physics_step() override;

  // The jump in horizontal speed (m/s, within one step) that counts as a hit.
  float hitSpeed = 3.0F;
  // The upward speed is a share of the hit's speed that grows with it:
  // lift = min(maxLiftShare, speed * liftPerSpeed) * speed.
  float liftPerSpeed = 0.025F;
  float maxLiftShare = 0.45F;
  // Spin in rad/s per metre per second of the hit.
  float spinPerSpeed = 0.5F;
  bool thrown = false;

 private:
  Vec3 last_velocity_{0.0F};
};

}  // namespace tr
