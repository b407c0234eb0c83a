/*
 * Adds each frame's delta to `t` and destroys the object once the sum exceeds `lifeTime`; at the
 * default 0 the first positive delta ends it.
 */
#include "world/ParticleDestroy.h"

#include "platform/core/Runtime.h"

namespace tr {

void ParticleDestroy::describe(Describe<ParticleDestroy>& d) {
  d.name("ParticleDestroy");
  d.field("lifeTime", &ParticleDestroy::lifeTime);
  d.field("t", &ParticleDestroy::t);
}

void ParticleDestroy::on_frame() {
  Runtime& runtime = Runtime::current();
  t += static_cast<float>(runtime.time().delta);
  if (lifeTime < t) {
    runtime.destroy(object());
  }
}

}  // namespace tr
