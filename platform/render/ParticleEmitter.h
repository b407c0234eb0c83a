#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"

namespace tr {

// One live particle, in world space.
struct Particle {
  Vec3 position{0.0F};
  Vec3 velocity{0.0F};
  float age = 0.0F;
  float lifetime = 1.0F;
  float size = 1.0F;
  Color color = Color::white();
};

// Emits particles from its object's position into a cone around its forward axis.
// The simulation runs without a screen, in the frame's late step (ParticleSimulator),
// on scaled time, so counts and positions can be checked and a time scale of 0
// freezes it. Emission is continuous: the k-th particle of a run is born k /
// emission_rate seconds after emission began and lives start_lifetime seconds. A
// disabled emitter stops and drops its particles; when enabled it starts emitting if
// play_on_start is set, and otherwise waits for play().
class ParticleEmitter final : public ComponentOf<ParticleEmitter> {
 public:
  static void describe(Describe<ParticleEmitter>& d);

  void play() { emitting_ = true; }
  // Stops emitting; particles already out live to the end of their lifetime.
  void stop() { emitting_ = false; }
  void clear() { particles_.clear(); }
  // Emits `count` particles at once (a burst), within max_particles.
  void emit(int count);
  [[nodiscard]] bool emitting() const { return emitting_; }

  // Advances the particles by `seconds` and emits the new ones.
  void simulate(double seconds);

  [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
  [[nodiscard]] std::size_t particle_count() const { return particles_.size(); }
  // Particles emitted since the component was made (bursts included).
  [[nodiscard]] std::uint64_t emitted_total() const { return emitted_; }

  void on_enabled() override;
  void on_disabled() override;

  float emission_rate = 10.0F;  // particles per second
  float start_speed = 5.0F;     // world units per second
  float start_size = 1.0F;
  float start_lifetime = 5.0F;  // seconds
  Color color = Color::white();
  float spread_angle = 25.0F;  // half-angle of the emission cone, degrees
  float gravity = 0.0F;        // multiple of the standard 9.81 downward pull
  std::int32_t max_particles = 1000;
  bool play_on_start = true;
  std::int32_t seed = 1;  // the same seed gives the same particles
  // Drawn adding its light to what is behind (fire, sparks) instead of covering it
  // (smoke, dust).
  bool additive = false;

 private:
  // Spawns one particle that has already lived `age` seconds.
  void spawn(float age);

  std::vector<Particle> particles_;
  double accumulator_ = 0.0;  // fraction of the next particle already emitted
  bool emitting_ = false;
  std::uint64_t emitted_ = 0;
  std::mt19937 rng_;
  bool seeded_ = false;
};

// Runs every enabled emitter once a frame, in the late step. Emitters register
// themselves when enabled.
class ParticleSimulator final : public System {
 public:
  void end_frame(Runtime& runtime) override;
  void add(ParticleEmitter& emitter);
  void remove(const ParticleEmitter& emitter);
  [[nodiscard]] std::size_t emitter_count() const { return emitters_.size(); }

 private:
  std::vector<Ref<ParticleEmitter>> emitters_;
};

}  // namespace tr
