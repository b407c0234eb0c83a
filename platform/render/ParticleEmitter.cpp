/*
 * Runs particles on the CPU. An emitter registers with the simulator when enabled, and the
 * simulator then steps it at each frame's end with that frame's delta. A step first moves and
 * expires the living particles, then spawns those that fell due within it, each aged by the time
 * since its birth, so results depend little on frame length.
 */
#include "platform/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace tr {

namespace {
constexpr float kStandardGravity = 9.81F;
// Frame durations summed in binary land a hair below whole particle counts.
constexpr double kEmitTolerance = 1e-6;
}  // namespace

void ParticleEmitter::describe(Describe<ParticleEmitter>& d) {
  d.name("ParticleEmitter");
  d.field("emission_rate", &ParticleEmitter::emission_rate);
  d.field("start_speed", &ParticleEmitter::start_speed);
  d.field("start_size", &ParticleEmitter::start_size);
  d.field("start_lifetime", &ParticleEmitter::start_lifetime);
  d.field("color", &ParticleEmitter::color);
  d.field("spread_angle", &ParticleEmitter::spread_angle);
  d.field("gravity", &ParticleEmitter::gravity);
  d.field("max_particles", &ParticleEmitter::max_particles);
  d.field("play_on_start", &ParticleEmitter::play_on_start);
  d.field("seed", &ParticleEmitter::seed);
  d.field("additive", &ParticleEmitter::additive);
  d.handler("play", &ParticleEmitter::play);
  d.handler("stop", &ParticleEmitter::stop);
}

void ParticleEmitter::on_enabled() {
  if (play_on_start) {
    emitting_ = true;
  }
  accumulator_ = 0.0;
  if (auto* simulator = Runtime::current().system<ParticleSimulator>()) {
    simulator->add(*this);
  }
}

void ParticleEmitter::on_disabled() {
  particles_.clear();
  emitting_ = false;
  // A component can be disabled when no runtime is current; there is then no list to leave.
  if (Runtime::has_current()) {
    if (auto* simulator = Runtime::current().system<ParticleSimulator>()) {
      simulator->remove(*this);
    }
  }
}

void ParticleEmitter::emit(int count) {
  for (int i = 0; i < count; ++i) {
    spawn(0.0F);
  }
}

void ParticleEmitter::spawn(float age) {
  // cmp_greater_equal compares the unsigned size with the signed limit correctly. A negative limit
  // counts as 0, and a particle already past its lifetime is neither stored nor counted.
  if (std::cmp_greater_equal(particles_.size(), std::max(max_particles, 0)) || age >= start_lifetime) {
    return;
  }
  // Seeded at the first spawn, so later changes to seed have no effect.
  if (!seeded_) {
    rng_.seed(static_cast<std::uint32_t>(seed));
    seeded_ = true;
  }
  // Uniform over the cone's solid angle.
  std::uniform_real_distribution<float> unit(0.0F, 1.0F);
  const float cos_spread = std::cos(glm::radians(std::clamp(spread_angle, 0.0F, 180.0F)));
  // Equal steps in cosine cover equal areas of the sphere. With a spread of 90 degrees, a draw of
  // 0.5 gives cosine 0.5, or 60 degrees, which halves the hemisphere's area.
  const float cos_theta = 1.0F - unit(rng_) * (1.0F - cos_spread);
  const float sin_theta = std::sqrt(std::max(0.0F, 1.0F - cos_theta * cos_theta));
  const float phi = unit(rng_) * 2.0F * std::numbers::pi_v<float>;
  const Vec3 local{sin_theta * std::cos(phi), sin_theta * std::sin(phi), cos_theta};

  Particle p;
  p.velocity = object().rotation() * local * start_speed;
  const Vec3 pull{0.0F, -kStandardGravity * gravity, 0.0F};
  // Uses the launch velocity, so it must come before the pull is added to it.
  p.position = object().position() + p.velocity * age + pull * (0.5F * age * age);
  p.velocity += pull * age;
  p.age = age;
  p.lifetime = start_lifetime;
  p.size = start_size;
  p.color = color;
  particles_.push_back(p);
  ++emitted_;
}

void ParticleEmitter::simulate(double seconds) {
  // Written as a negation so that NaN is rejected too.
  if (!(seconds > 0.0)) {
    return;
  }
  const auto dt = static_cast<float>(seconds);
  const Vec3 pull{0.0F, -kStandardGravity * gravity, 0.0F};
  for (Particle& p : particles_) {
    p.age += dt;
    p.position += p.velocity * dt + pull * (0.5F * dt * dt);
    p.velocity += pull * dt;
  }
  // Expiry comes before emission, which frees room under max_particles for this step's births.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (!emitting_ || !(emission_rate > 0.0F)) {
    return;
  }
  const double rate = emission_rate;
  const double before = accumulator_;
  accumulator_ += rate * seconds;
  // At rate 10 with 0.5 carried over, a 0.16 s step reaches 2.1, so 2 are due: born at 0.05 s and
  // 0.15 s, aged 0.11 s and 0.01 s, with 0.1 left.
  const auto due = static_cast<std::int64_t>(std::floor(accumulator_ + kEmitTolerance));
  for (std::int64_t j = 1; j <= due; ++j) {
    // Born when the running count crossed j, that far into this step.
    const double born_at = (static_cast<double>(j) - before) / rate;
    spawn(static_cast<float>(std::max(0.0, seconds - born_at)));
  }
  // The tolerance can round due above the sum, hence the floor at 0. Births refused by the limit
  // are subtracted as well, so they are not made up later.
  accumulator_ = std::max(0.0, accumulator_ - static_cast<double>(due));
}

void ParticleSimulator::end_frame(Runtime& runtime) {
  const double dt = runtime.time().delta;
  std::erase_if(emitters_, [](const Ref<ParticleEmitter>& e) { return e.get() == nullptr; });
  // Looping over a copy keeps the iteration valid if emitters are added or removed meanwhile.
  const auto emitters = emitters_;
  for (const auto& emitter : emitters) {
    if (ParticleEmitter* e = emitter.get(); e != nullptr && e->active_and_enabled()) {
      e->simulate(dt);
    }
  }
}

void ParticleSimulator::add(ParticleEmitter& emitter) {
  // A second entry would step the emitter twice a frame.
  const bool known = std::any_of(emitters_.begin(), emitters_.end(),
                                 [&](const Ref<ParticleEmitter>& e) { return e.get() == &emitter; });
  if (!known) {
    emitters_.emplace_back(&emitter);
  }
}

void ParticleSimulator::remove(const ParticleEmitter& emitter) {
  std::erase_if(emitters_, [&](const Ref<ParticleEmitter>& e) { return e.get() == &emitter || e.get() == nullptr; });
}

}  // namespace tr
