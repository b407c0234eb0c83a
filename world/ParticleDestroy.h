#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// Destroys its object once it has lived `lifeTime` seconds (scaled time): a burst of
// particles, a spark, a short-lived effect.
class ParticleDestroy final : public ComponentOf<ParticleDestroy> {
 public:
  static void describe(Describe<ParticleDestroy>& d);

  float lifeTime = 0.0F;
  float t = 0.0F;

  void on_frame() override;
};

}  // namespace tr
