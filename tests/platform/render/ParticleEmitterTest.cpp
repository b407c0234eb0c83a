/*
 * Steps emitters through a test runtime and compares them with closed-form numbers: births from
 * rate × time, distance from speed × age, fall from gravity. The fixture registers the simulator
 * system and hands out emitters at (1, 2, 3) facing +X, so forward travel shows up on one axis.
 * Fields are set after the component is added but before the next frames run. A frame is 1/60 s,
 * which is how the frame counts below turn into seconds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/render/ParticleEmitter.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

struct ParticleEmitterTest : ::testing::Test, TestRuntime {
  ParticleEmitterTest() { runtime.add_system(std::make_shared<ParticleSimulator>()); }

  ParticleEmitter& emitter(const std::string& name) {
    SceneObject& object = runtime.active_scene()->create_object(name);
    object.set_position({1, 2, 3});
    object.set_euler_angles({0, 90, 0});  // forward is +X
    return object.add_component<ParticleEmitter>();
  }
};

TEST_F(ParticleEmitterTest, emitsRateTimesTimeAndEachParticleDiesAfterItsLifetime) {
  ParticleEmitter& fire = emitter("Fire");
  fire.emission_rate = 10.0F;
  fire.start_lifetime = 0.55F;
  fire.start_speed = 4.0F;
  fire.spread_angle = 0.0F;
  frames(60);

  // Born at 0.1, 0.2, ... 1.0 s; those born in the last 0.55 s are still out.
  EXPECT_EQ(fire.emitted_total(), 10U);
  // At 1.0 s the ages are 0, 0.1, ... 0.5, six values under 0.55. The lifetime falls halfway
  // between two births, so a small rounding error in the clock can't change the count.
  ASSERT_EQ(fire.particle_count(), 6U);
  std::vector<float> ages;
  const Vec3 origin{1, 2, 3};
  for (const Particle& p : fire.particles()) {
    ages.push_back(p.age);
    const Vec3 travelled = p.position - origin;
    EXPECT_NEAR(travelled.x, 4.0F * p.age, 1e-4F);  // along forward at start_speed
    EXPECT_NEAR(travelled.y, 0.0F, 1e-4F);
    EXPECT_NEAR(travelled.z, 0.0F, 1e-4F);
  }
  std::sort(ages.begin(), ages.end());
  for (std::size_t i = 0; i < ages.size(); ++i) {
    EXPECT_NEAR(ages[i], 0.1F * static_cast<float>(i), 1e-4F);
  }

  // A paused game holds the particles where they are.
  const std::vector<Particle> before = fire.particles();
  // `before` is a copy, so it can't follow the emitter. At normal speed these 30 frames are 0.5 s
  // and would bring five births.
  runtime.set_time_scale(0.0);
  frames(30);
  ASSERT_EQ(fire.particle_count(), before.size());
  EXPECT_EQ(fire.particles().front().position, before.front().position);
  runtime.set_time_scale(1.0);

  // Stopped, the last ones go once their lifetime is over and nothing new comes.
  fire.stop();
  frames(32);  // 0.533 s: the newest is still out
  EXPECT_EQ(fire.particle_count(), 1U);
  frames(2);
  EXPECT_EQ(fire.particle_count(), 0U);
  EXPECT_EQ(fire.emitted_total(), 10U);
}

TEST_F(ParticleEmitterTest, capGravitySpreadAndDisabling) {
  ParticleEmitter& capped = emitter("Capped");
  capped.emission_rate = 1000.0F;
  capped.max_particles = 50;
  frames(30);
  EXPECT_EQ(capped.particle_count(), 50U);

  ParticleEmitter& drop = emitter("Drop");
  drop.play_on_start = false;
  drop.set_enabled(false);
  drop.set_enabled(true);  // re-enabled without playing
  drop.start_speed = 0.0F;
  drop.gravity = 1.0F;
  drop.emit(1);
  frames(60);
  ASSERT_EQ(drop.particle_count(), 1U);
  // Half of g × t² after 1 s is 4.905, so y ends near -2.905. Adding velocity × dt frame by frame
  // would be off by about 0.08, far outside the tolerance.
  EXPECT_NEAR(drop.particles()[0].position.y, 2.0F - 0.5F * 9.81F, 1e-3F);
  EXPECT_EQ(drop.emitted_total(), 1U);

  ParticleEmitter& cone = emitter("Cone");
  cone.emission_rate = 600.0F;
  cone.spread_angle = 25.0F;
  frames(20);
  ASSERT_GT(cone.particle_count(), 150U);
  float widest = 0.0F;
  for (const Particle& p : cone.particles()) {
    // Rounding can push the dot product of two unit vectors just over 1, where acos gives NaN; the
    // clamp prevents that.
    const float angle =
        glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(p.velocity), Vec3(1, 0, 0)), -1.0F, 1.0F)));
    widest = std::max(widest, angle);
  }
  EXPECT_LE(widest, 25.0F + 1e-2F);
  EXPECT_GT(widest, 15.0F);  // it does spread

  // The same seed gives the same particles.
  ParticleEmitter& twin = emitter("Twin");
  twin.emission_rate = 600.0F;
  twin.spread_angle = 25.0F;
  ParticleEmitter& other = emitter("Other");
  other.emission_rate = 600.0F;
  other.spread_angle = 25.0F;
  frames(5);
  ASSERT_EQ(twin.particle_count(), other.particle_count());
  EXPECT_EQ(twin.particles().back().velocity, other.particles().back().velocity);

  capped.object().set_active(false);
  EXPECT_EQ(capped.particle_count(), 0U);
  frames(5);
  EXPECT_EQ(capped.particle_count(), 0U);
}

}  // namespace
}  // namespace tr::test
