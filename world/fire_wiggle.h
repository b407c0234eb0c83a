#pragma once

#include "platform/core/Reflection.h"

namespace tr {

class ParticleEmitter;

// A flickering fire on the particle emitter of its object: it settles towards the
// emitter's own settings, then dies down, and flares up again, at intervals that wander
// at random. The steps are per rendered frame, not per second.
class fire_wiggle final : public ComponentOf<fire_wiggle> {
 public:
  static void describe(Describe<fire_wiggle>& d);

  float t = 0.0F;
  float wiggle_t = 0.0F;
  float fire_k = 1.0F;
  float initial_start_speed = 0.0F;
  float initial_emission_rate = 0.0F;
  float initial_lifetime = 0.0F;
  float initial_size = 0.0F;
  Vec3 initial_position{0.0F};
  float randomizer = 1.0F;

  void on_start() override;
  void on_frame() override;

 private:
  [[nodiscard]] static float random_scale();
};

}  // namespace tr
