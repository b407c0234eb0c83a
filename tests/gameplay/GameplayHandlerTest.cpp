/*
 * Tests the gameplay handler in a small scene built in code and stepped at 60 frames per second. A
 * test fills the store, calls build, which creates the handler and runs one frame, and then calls
 * the handler's methods and steps time to see the delayed effects. The store, the HUD and the
 * player's vehicle are where the results are read. Stored values have to be set before build,
 * because the vehicle and the totals are taken from them at the start.
 */
#include <gtest/gtest.h>

#include <limits>

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"
#include "world/AudioMixerForVehicle.h"

namespace tr::test {
namespace {

// A gameplay scene built in code: two vehicle templates, the groups, the HUD.
struct GameplayScene {
  explicit GameplayScene(TestRuntime& t) : runtime(t.runtime) {}
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      runtime.advance(1.0 / 60.0);
    }
  }
  // Call this once per test, after the store is filled. The handler and HUD pointers are null
  // until it has run.
  void build() {
    Scene& scene = *runtime.active_scene();
    for (int i = 0; i < 2; ++i) {
      auto car = std::make_shared<SceneObject>("Car" + std::to_string(i));
      car->set_tag("Player");
      car->add_component<RigidBody>();
      car->add_component<AudioMixerForVehicle>();
      car->add_child("Engine").add_component<AudioSource>();
      scene.add_template(car);
      // The scene holds the template, so the raw pointer stays usable after the local shared
      // pointer is gone. Its position in the list is the vehicle number that SelectedCar refers
      // to.
      templates.push_back(car.get());
    }
    SceneObject& start = scene.create_object("Start");
    // Position and heading both differ from the defaults, so a vehicle left at the origin or
    // facing the default way is noticed.
    start.set_position({5, 1, 7});
    start.set_euler_angles({0, 90, 0});
    for (const char* name : {"Traffic", "Pedestrians", "Triggers", "Cameras", "Items"}) {
      // The tests address the groups by this order: 0 traffic, 1 pedestrians, 2 triggers, 3
      // cameras, 4 items.
      groups.push_back(&scene.create_object(name));
    }
    SceneObject& hud_object = scene.create_object("HUD");
    auto hud_component = std::make_shared<GameplayUIManager>();
    hud_component->CashText = &hud_object.add_child("Cash").add_component<Text>();
    hud_component->CoinText = &hud_object.add_child("Coin").add_component<Text>();
    hud_component->CupText = &hud_object.add_child("Cup").add_component<Text>();
    hud_component->GiftText = &hud_object.add_child("Gift").add_component<Text>();
    hud_component->DiamondText = &hud_object.add_child("Diamond").add_component<Text>();
    SceneObject& timer = hud_object.add_child("Timer");
    SceneObject& panel = hud_object.add_child("Complete");
    // Hidden at first, so that a test seeing it active knows the completion showed it.
    panel.set_active(false);
    hud_component->DestructionTimer = &timer;
    hud_component->missionCompletePanel = &panel;
    hud = hud_component.get();
    hud_object.attach(hud_component);

    auto h = std::make_shared<GameplayHandler>();
    for (SceneObject* t : templates) {
      h->Cars.emplace_back(t);
    }
    h->instantiatePoint = &start;
    h->Traffic = groups[0];
    h->Pedestrians = groups[1];
    h->missionTriggersParent = groups[2];
    h->speedCamerasParent = groups[3];
    h->itemsParent = groups[4];
    // A leftover count that creation has to clear; the creation test expects 0 after build.
    h->CollectedCheckpoints = 9;
    handler = h.get();
    scene.create_object("Gameplay").attach(h);
    // After this frame playerCar is set, which body() and muted() dereference without a check.
    frames(1);
  }
  RigidBody& body() { return *handler->playerCar->get_component<RigidBody>(); }
  // Reads the Engine child of the created vehicle, not of the template, so it shows what happened
  // to the copy in play.
  bool muted() { return handler->playerCar->find_child("Engine")->get_component<AudioSource>()->mute; }

  Runtime& runtime;
  std::vector<SceneObject*> templates;
  std::vector<SceneObject*> groups;
  GameplayUIManager* hud = nullptr;
  GameplayHandler* handler = nullptr;
};

// TestRuntime has to come before GameplayScene in the base list, because bases are built in that
// order and GameplayScene binds a reference to the runtime inside TestRuntime. Both bases have a
// runtime and a frames member, so the using declarations below pick one of each; without them the
// names would be ambiguous.
class GameplayHandlerTest : public ::testing::Test, public TestRuntime, public GameplayScene {
 protected:
  GameplayHandlerTest() : GameplayScene(static_cast<TestRuntime&>(*this)) {}
  using GameplayScene::frames;
  using TestRuntime::runtime;
};

// The stored rate-us count and vehicle, the vehicle template created and whether the
// choice is reported.
struct StoredCar {
  const char* name;
  std::int32_t rate_us_before;
  std::int32_t selected;
  // Index into templates, which differs from selected when the stored number is out of range.
  std::size_t created;
  bool logged;
};
TR_PRINT_CASE_BY_NAME(StoredCar)

class GameplayHandlerCreationTest : public GameplayHandlerTest, public ::testing::WithParamInterface<StoredCar> {};

TEST_P(GameplayHandlerCreationTest, creationMarksPlayedAndCreatesTheStoredVehicleAtTheStartPose) {
  const StoredCar& c = GetParam();
  // Both values go in before build, since creation reads them.
  store.set_int("RateUs", c.rate_us_before);
  store.set_int("SelectedCar", c.selected);
  Log::global().clear_history();
  build();
  EXPECT_EQ(store.get_int("RateUs"), 1);
  EXPECT_EQ(GameplayHandler::instance.get(), handler);
  EXPECT_EQ(handler->CollectedCheckpoints, 0);
  ASSERT_TRUE(handler->playerCar);
  EXPECT_EQ(handler->playerCar->name(), templates[c.created]->name());
  // Same name but another object: the player drives a copy and the template stays untouched.
  EXPECT_NE(handler->playerCar.get(), templates[c.created]);
  EXPECT_EQ(handler->playerCar->tag(), "Player");
  EXPECT_NEAR(handler->playerCar->position().x, 5.0F, 1e-5);
  // The start pose is turned 90 degrees about the vertical, which points forward along +x.
  EXPECT_NEAR(handler->playerCar->forward().x, 1.0F, 1e-5);
  EXPECT_EQ(Log::global().contains("is not a vehicle of the game"), c.logged);
}

// With two templates the valid numbers are 0 and 1. The stored 2 and -3 both fall back to vehicle
// 0 and are logged. The rate-us counts 0, 5 and 1 all end as 1, so the value is set and not added
// to.
INSTANTIATE_TEST_SUITE_P(Vehicles, GameplayHandlerCreationTest,
                         ::testing::Values(StoredCar{"the first vehicle", 0, 0, 0, false},
                                           StoredCar{"the second vehicle", 5, 1, 1, false},
                                           StoredCar{"one past the last", 1, 2, 0, true},
                                           StoredCar{"negative", 0, -3, 0, true}),
                         CaseNamer{});

// Traffic stays on throughout, and the pedestrians, switched off beforehand, are not switched on
// again by EnableEverything. Only groups 2 to 4 follow the two calls.
TEST_F(GameplayHandlerTest, disableAndEnableSwitchTheOptionalGroupsOnly) {
  build();
  groups[1]->set_active(false);  // pedestrians off by someone else
  handler->DisableEverything();
  EXPECT_TRUE(handler->isMissionStarted);
  EXPECT_TRUE(groups[0]->active_self());
  EXPECT_FALSE(groups[1]->active_self());
  for (int i = 2; i < 5; ++i) {
    EXPECT_FALSE(groups[static_cast<std::size_t>(i)]->active_self());
  }
  handler->EnableEverything();
  EXPECT_FALSE(handler->isMissionStarted);
  EXPECT_TRUE(groups[0]->active_self());
  EXPECT_FALSE(groups[1]->active_self());
  for (int i = 2; i < 5; ++i) {
    EXPECT_TRUE(groups[static_cast<std::size_t>(i)]->active_self());
  }
}

TEST_F(GameplayHandlerTest, checkpointCompletionPaysOneSecondLaterWithThePanel) {
  store.set_int("TotalCash", 250);
  build();
  frames(12);  // the vehicle's audio sources are collected after 0.2 s
  handler->CheckPointMissionComplete();
  EXPECT_TRUE(muted());
  // One frame short of the second: neither the money nor the panel may appear early. The 60th
  // frame then brings both, 250 + 1000 = 1250, and stops time.
  frames(59);
  EXPECT_EQ(store.get_int("TotalCash"), 250);
  EXPECT_FALSE(hud->missionCompletePanel->active_self());
  frames(1);
  EXPECT_EQ(store.get_int("TotalCash"), 1250);
  EXPECT_EQ(hud->CashText->text, "1250");
  EXPECT_TRUE(hud->missionCompletePanel->active_self());
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 0.0);
}

// The vehicle is kinematic only during the one-second wait. Once the panel shows it is released
// again, yet its audio stays muted and time stands still.
TEST_F(GameplayHandlerTest, destructionCompletionFreezesThenReleasesTheVehicleWithAudioMuted) {
  build();
  frames(12);
  handler->DestructionMissionComplete();
  EXPECT_FALSE(hud->DestructionTimer->active_self());
  EXPECT_TRUE(body().kinematic());
  EXPECT_TRUE(muted());
  frames(60);
  EXPECT_EQ(store.get_int("TotalCash"), 1000);
  EXPECT_TRUE(hud->missionCompletePanel->active_self());
  EXPECT_TRUE(handler->playerCar->active_self());
  EXPECT_FALSE(body().kinematic());
  EXPECT_TRUE(muted());
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 0.0);
}

TEST_F(GameplayHandlerTest, rewardSaturatesAtTheIntegerLimit) {
  // Ten below the limit, so adding the reward of 1000 would overflow a 32-bit integer; the total
  // has to stop at the maximum.
  store.set_int("TotalCash", std::numeric_limits<std::int32_t>::max() - 10);
  build();
  handler->CheckPointMissionComplete();
  frames(60);
  EXPECT_EQ(store.get_int("TotalCash"), std::numeric_limits<std::int32_t>::max());
}

// No total is stored here, and a missing key has to show as 0 rather than leave the text empty.
TEST_F(GameplayHandlerTest, hudShowsZeroForAnEmptyStore) {
  build();
  for (Ref<Text>* t : {&hud->CashText, &hud->CoinText, &hud->CupText, &hud->GiftText, &hud->DiamondText}) {
    EXPECT_EQ((*t)->text, "0");
  }
}

}  // namespace
}  // namespace tr::test
