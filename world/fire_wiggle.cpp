/*
 * Makes a particle emitter flicker by easing its rate, lifetime, speed and size a little every
 * frame. on_start records the emitter's settings as the baselines that on_frame scales and returns
 * to, so it has to run first. Two clocks drive the cycle: t counts the time since the last flare
 * and restarts with each, while wiggle_t runs on and shifts the moment at which the fire starts to
 * die down.
 */
#include "world/fire_wiggle.h"

#include <cmath>
#include <random>

#include "platform/core/Runtime.h"
#include "platform/render/ParticleEmitter.h"

namespace tr {

void fire_wiggle::describe(Describe<fire_wiggle>& d) {
  d.name("fire_wiggle");
  d.field("t", &fire_wiggle::t);
  d.field("wiggle_t", &fire_wiggle::wiggle_t);
  d.field("fire_k", &fire_wiggle::fire_k);
  d.field("initial_start_speed", &fire_wiggle::initial_start_speed);
  d.field("initial_emission_rate", &fire_wiggle::initial_emission_rate);
  d.field("initial_lifetime", &fire_wiggle::initial_lifetime);
  d.field("initial_size", &fire_wiggle::initial_size);
  d.field("initial_position", &fire_wiggle::initial_position);
  d.field("randomizer", &fire_wiggle::randomizer);
}

// Uniform from 0.75 up to 1.25, so a cycle's clocks run at most a quarter slower or faster than
// real time.
float fire_wiggle::random_scale() {
  return std::uniform_real_distribution<float>(0.75F, 1.25F)(Runtime::current().random());
}

void fire_wiggle::on_start() {
  randomizer = random_scale();
  if (const ParticleEmitter* emitter = object().get_component<ParticleEmitter>()) {
    initial_start_speed = emitter->start_speed;
    initial_emission_rate = emitter->emission_rate;
    initial_lifetime = emitter->start_lifetime;
    initial_size = emitter->start_size;
  }
  initial_position = object().position();
}

void fire_wiggle::on_frame() {
  ParticleEmitter* emitter = object().get_component<ParticleEmitter>();
  if (emitter == nullptr) {
    return;
  }
  const auto dt = static_cast<float>(Runtime::current().time().delta);
  t += dt * randomizer;
  wiggle_t += dt * randomizer;
  // The sine moves the threshold between 3 and 5. As wiggle_t is not reset by a flare, successive
  // cycles meet it at different points.
  const float threshold = 4.0F - std::sin(wiggle_t);
  if (t > threshold) {
    // Dying down, a thirtieth of the way a frame; once low enough it flares up at once.
    emitter->emission_rate += (initial_emission_rate * 0.4F * fire_k - emitter->emission_rate) / 30.0F;
    emitter->start_lifetime += (initial_lifetime * 0.9F * fire_k - emitter->start_lifetime) / 30.0F;
    // The trigger sits just above the 0.4 the rate eases towards, since easing only creeps up on
    // its target. With a baseline of 100 and fire_k 1, the rate sinks towards 40, passes 42 after
    // about a hundred frames and jumps to 110.
    if (emitter->emission_rate < initial_emission_rate * 0.42F * fire_k) {
      emitter->emission_rate = fire_k * initial_emission_rate * 1.1F;
      emitter->start_lifetime = fire_k * initial_lifetime * 1.1F;
      emitter->start_speed = fire_k * initial_start_speed * 0.7F;
      emitter->start_size = fire_k * initial_size * 1.1F;
      randomizer = random_scale();
      // Restarting t puts it below the threshold again, so the next frame begins settling from the
      // flare.
      t = 0.0F;
    }
  } else {
    // Settling back towards the emitter's own settings.
    emitter->emission_rate += (initial_emission_rate - emitter->emission_rate) / 30.0F;
    // Lifetime settles at a hundredth a frame, slower than the rest, so the longer-lived particles
    // of a flare linger.
    emitter->start_lifetime += (initial_lifetime - emitter->start_lifetime) / 100.0F;
    emitter->start_speed += (initial_start_speed - emitter->start_speed) / 30.0F;
    emitter->start_size += (initial_size - emitter->start_size) / 30.0F;
  }
}

}  // namespace tr
