/*
 * Checks that a vehicle gathers its active audio sources after a short delay, routes them to a
 * mixer group, and mutes or unmutes them together. Each test builds its own vehicle and steps
 * frames by hand, since the outcome depends on whether a pause or resume comes before or after the
 * collection. An early call has no source to act on, so its effect shows once the sources are
 * gathered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"
#include "world/AudioMixerForVehicle.h"

namespace tr::test {
namespace {

// A vehicle with two live sources, one on an inactive child, and the game's mixer.
struct Vehicle : TestRuntime {
  Vehicle() {
    // Held by the fixture for as long as the vehicle lives, as the component is handed just the
    // raw pointer.
    mixer = std::make_shared<AudioMixer>("Mixer");
    mixer->add_group("Master/Driving");
    mixer->add_group("Master/Effects");
    SceneObject& car = runtime.active_scene()->create_object("Truck");
    engine = &car.add_child("Engine").add_component<AudioSource>();
    horn = &car.add_child("Horn").add_component<AudioSource>();
    SceneObject& spare = car.add_child("Spare");
    spare.set_active(false);
    idle = &spare.add_component<AudioSource>();
    auto component = std::make_shared<AudioMixerForVehicle>();
    component->Mixer = mixer.get();
    vehicle = component.get();
    car.attach(component);
  }
  // Leaves out the idle source, which is not collected and is checked separately.
  [[nodiscard]] std::vector<bool> muted() const { return {engine->mute, horn->mute}; }

  std::shared_ptr<AudioMixer> mixer;
  AudioSource* engine = nullptr;
  AudioSource* horn = nullptr;
  AudioSource* idle = nullptr;
  AudioMixerForVehicle* vehicle = nullptr;
};

TEST(VehicleAudioTest, collectsTheActiveSourcesAfterAFifthOfASecondAndRoutesThemToDriving) {
  Vehicle v;
  EXPECT_EQ(AudioMixerForVehicle::instance.get(), v.vehicle);
  // The mixer has two groups, yet the vehicle picks up one to route to.
  ASSERT_EQ(v.vehicle->group.size(), 1U);
  // At 60 frames a second, 11 frames are about 0.18 s and the twelfth reaches 0.2 s.
  v.frames(11);
  EXPECT_TRUE(v.vehicle->audioSource.empty());
  v.frames(1);
  ASSERT_EQ(v.vehicle->audioSource.size(), 2U);
  EXPECT_EQ(v.engine->output.get(), v.vehicle->group.front().get());
  EXPECT_EQ(v.horn->output.get(), v.vehicle->group.front().get());
  EXPECT_EQ(v.idle->output.get(), nullptr);
}

enum Call { Pause, Resume };

// Calls made before the vehicle's sources are collected, and whether they are muted
// once collected.
struct EarlyCalls {
  const char* name;
  std::vector<Call> before;
  bool muted_after;
};
TR_PRINT_CASE_BY_NAME(EarlyCalls)

class VehicleAudioEarlyCallTest : public ::testing::TestWithParam<EarlyCalls> {};

TEST_P(VehicleAudioEarlyCallTest, aCallBeforeTheCollectionIsAppliedOnceTheSourcesAreCollected) {
  const EarlyCalls& c = GetParam();
  Vehicle v;
  v.frames(2);
  for (Call call : c.before) {
    call == Pause ? v.vehicle->PauseCarAudio() : v.vehicle->ResumeCarAudio();
  }
  EXPECT_EQ(v.muted(), (std::vector<bool>{false, false}));  // nothing collected to act on yet
  // With the two frames before the calls this makes 14, past the twelfth on which the sources are
  // gathered.
  v.frames(12);
  EXPECT_EQ(v.muted(), (std::vector<bool>{c.muted_after, c.muted_after}));
  EXPECT_FALSE(v.idle->mute);
}

// The last call decides: pause then resume ends unmuted, resume then pause ends muted.
INSTANTIATE_TEST_SUITE_P(Calls, VehicleAudioEarlyCallTest,
                         ::testing::Values(EarlyCalls{"no call", {}, false}, EarlyCalls{"pause", {Pause}, true},
                                           EarlyCalls{"resume", {Resume}, false},
                                           EarlyCalls{"pause then resume", {Pause, Resume}, false},
                                           EarlyCalls{"resume then pause", {Resume, Pause}, true},
                                           EarlyCalls{"pause twice", {Pause, Pause}, true}),
                         CaseNamer{});

TEST(VehicleAudioTest, muteIsAFlagNotACount) {
  Vehicle v;
  v.frames(12);
  // 2205 samples at 22050 Hz last 0.1 s, so the clip must loop to keep playing.
  auto loop = std::make_shared<AudioClip>("EngineLoop", std::vector<float>(2205, 0.1F), 22050);
  v.engine->clip = loop.get();
  v.engine->loop = true;
  v.engine->play();
  v.vehicle->PauseCarAudio();
  // Two pauses against one resume: a counter would still stand at one and leave the sources muted.
  v.vehicle->PauseCarAudio();
  EXPECT_EQ(v.muted(), (std::vector<bool>{true, true}));
  EXPECT_TRUE(v.engine->is_playing());  // muted, not stopped
  v.vehicle->ResumeCarAudio();
  EXPECT_EQ(v.muted(), (std::vector<bool>{false, false}));
}

}  // namespace
}  // namespace tr::test
