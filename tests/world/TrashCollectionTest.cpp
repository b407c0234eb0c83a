/*
 * Plays the garbage collection and the guidance arrows on small hand-built scenes and checks what
 * the components leave behind. A fixture wires the HUD, truck, result panel and cut-scene rig and
 * runs one frame; its tests then call PlayAllTrashAnim or the clip's event methods directly and
 * read object states, the stored profile and the time scale. The level layout and arrow tests
 * build a runtime of their own. Several components keep a static instance pointer that outlives a
 * test, so the fixture's destructor and the arrow tests set these back to null.
 */
#include <gtest/gtest.h>

#include <limits>

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "gameplay/NewGamePlayUI.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"
#include "world/AnimationScript.h"
#include "world/ArrowScriptForTruck.h"
#include "world/ArrowTarget.h"
#include "world/Hydraulics.h"
#include "world/ImageLookAt.h"
#include "world/TrashAnimHandler.h"
#include "world/TrashContainer.h"
#include "world/TrashTruckMissions.h"
#include "world/lookAt.h"

namespace tr::test {
namespace {

// The gameplay scene as the collection sees it: the HUD's controls, the driving camera,
// a parked truck with its own arm and guidance arrow, the result panels, and the
// cut-scene rig with its camera, cabin, container and animator.
class TrashCollectionTest : public ::testing::Test, public TestRuntime {
 protected:
  // References are filled in before the one frame at the end, so whatever a component looks up on
  // its first frame is already there. The animator, cut-scene camera, cabin, garbage and complete
  // panel start switched off, so finding one on later shows that the code under test did it.
  TrashCollectionTest() {
    Scene& scene = *runtime.active_scene();
    SceneObject& hud_object = scene.create_object("HUD");
    auto hud_component = std::make_shared<GameplayUIManager>();
    hud_component->MobileControls = &hud_object.add_child("MobileControls");
    hud_component->DrivingControls = &hud_object.add_child("DrivingControls");
    hud_component->CashText = &hud_object.add_child("Cash").add_component<Text>();
    hud = hud_component.get();
    hud_object.attach(hud_component);

    gameplay = &scene.create_object("Gameplay").add_component<GameplayHandler>();
    SceneObject& cam = scene.create_object("DrivingCam");
    driving_camera = &cam.add_component<Camera>();
    gameplay->DrivingCam = &cam;
    truck = &scene.create_object("Truck");
    truck->set_position(Vec3(10.0F, 0.0F, 20.0F));
    truck->set_euler_angles(Vec3(0.0F, 90.0F, 0.0F));
    truck->add_child("Arm");
    SceneObject& arrow = truck->add_child("GuideArrow");
    arrow.add_component<ArrowScriptForTruck>().Arrow = &arrow;
    gameplay->playerCar = truck;

    SceneObject& ui_object = scene.create_object("LevelCanvas");
    ui = &ui_object.add_component<NewGamePlayUI>();
    ui->LevelCompletePanel = &ui_object.add_child("Complete");
    ui->LevelCompletePanel->set_active(false);

    rig = &scene.create_object("TrashCutScene");
    animator = &rig->add_component<Animator>();
    animator->set_enabled(false);
    handler = &rig->add_component<TrashAnimHandler>();
    handler->TrashAnim = animator;
    handler->AnimCam = &rig->add_child("AnimCam");
    handler->AnimCam->set_active(false);
    handler->TrashCabin = &rig->add_child("TrashCabin");
    handler->TrashCabin->set_active(false);
    container = &rig->add_component<TrashContainer>();
    container->Container = &rig->add_child("Container");
    container->Garbage = &rig->add_child("Garbage");
    container->Garbage->set_active(false);
    container->DropTrashSource = &rig->add_child("Drop").add_component<AudioSource>();
    // 2205 samples at a rate of 22050 last a tenth of a second in one channel. The container gets
    // a bare pointer, so the fixture has to hold the clip for as long as it may play.
    drop = std::make_shared<AudioClip>("Drop", std::vector<float>(2205, 0.5F), 22050);
    container->dropTrash = drop.get();
    hydraulics = &rig->add_component<Hydraulics>();
    frames(1);
  }
  // This body runs before the members and the TestRuntime base are destroyed, so the static
  // pointers are cleared while the scene still exists. The unary plus turns each lambda into a
  // plain function pointer; without it the list would mix six types and the loop would not
  // compile.
  ~TrashCollectionTest() override {
    for (auto* reset : {+[] { TrashAnimHandler::instance = nullptr; }, +[] { TrashContainer::instance = nullptr; },
                        +[] { NewGamePlayUI::instance = nullptr; }, +[] { ArrowScriptForTruck::instance = nullptr; },
                        +[] { GameplayHandler::instance = nullptr; }, +[] { GameplayUIManager::instance = nullptr; }}) {
      reset();
    }
  }

  GameplayUIManager* hud = nullptr;
  GameplayHandler* gameplay = nullptr;
  Camera* driving_camera = nullptr;
  SceneObject* truck = nullptr;
  NewGamePlayUI* ui = nullptr;
  SceneObject* rig = nullptr;
  Animator* animator = nullptr;
  TrashAnimHandler* handler = nullptr;
  TrashContainer* container = nullptr;
  std::shared_ptr<AudioClip> drop;
  Hydraulics* hydraulics = nullptr;
};

// The checks follow the call with no frame in between, so PlayAllTrashAnim has to switch the whole
// scene over, pay and refresh the cash text before it returns.
TEST_F(TrashCollectionTest, theCutSceneTakesOverFromDriving) {
  handler->PlayAllTrashAnim();
  EXPECT_FALSE(hud->MobileControls->active_self());
  EXPECT_FALSE(hud->DrivingControls->active_self());
  EXPECT_FALSE(driving_camera->enabled());
  EXPECT_TRUE(gameplay->DrivingCam->active_self());  // only its camera is switched off
  EXPECT_TRUE(handler->AnimCam->active_self());
  EXPECT_TRUE(handler->TrashCabin->active_self());
  EXPECT_TRUE(animator->enabled());
  EXPECT_FALSE(truck->find_child("GuideArrow")->active_self());
  // The rig plays round the truck where it stopped; the truck's own arm gives way.
  EXPECT_NEAR(glm::distance(rig->position(), truck->position()), 0.0F, 1e-4F);
  // A dot product of 0.9999 allows about 0.8 degrees, so the rig has to take over the truck's
  // quarter turn as well as its place.
  EXPECT_GT(glm::dot(rig->forward(), truck->forward()), 0.9999F);
  EXPECT_FALSE(truck->find_child("Arm")->active_self());
  EXPECT_EQ(hud->CashText->text, "300");
}

// The level played, the progress before, how often it completes and the progress and
// cash after.
struct Completion {
  const char* name;
  std::int32_t selected;
  std::int32_t unlocked;
  int calls;  // the bay, and the test hook once more
  std::int32_t unlocked_after;
  std::int32_t cash_after;
};
TR_PRINT_CASE_BY_NAME(Completion)

class TrashCollectionCompletionTest : public TrashCollectionTest, public ::testing::WithParamInterface<Completion> {};

// The profile is written after the fixture has run its frame, so the handler has to read the store
// during the call, not at its start.
TEST_P(TrashCollectionCompletionTest, theNewestLevelUnlocksExactlyOneAndEveryCompletionPays) {
  const Completion& c = GetParam();
  store.set_int("SelectedLevel", c.selected);
  store.set_int("UnlockedMission", c.unlocked);
  store.set_int("TotalCash", 0);
  for (int k = 0; k < c.calls; ++k) {
    handler->PlayAllTrashAnim();
  }
  EXPECT_EQ(store.get_int("UnlockedMission"), c.unlocked_after);
  EXPECT_EQ(store.get_int("TotalCash"), c.cash_after);
}

// The unlocked level moves when the level played is the newest: 7 of 7 gives 8, while a replay of
// 2 leaves 7. In the double case the first call raises 7 to 8, so the second plays 7 against 8 and
// unlocks nothing, yet pays again: 300 + 300 = 600. The last level, 59, still raises the number to
// 60, which is one past the highest level.
INSTANTIATE_TEST_SUITE_P(Completions, TrashCollectionCompletionTest,
                         ::testing::Values(Completion{"first level of a fresh profile", 0, 0, 1, 1, 300},
                                           Completion{"the newest level", 7, 7, 1, 8, 300},
                                           Completion{"a replay of an old level", 2, 7, 1, 7, 300},
                                           Completion{"twice: pays twice, unlocks once", 7, 7, 2, 8, 600},
                                           Completion{"the last level", 59, 59, 1, 60, 300}),
                         CaseNamer{});

// From 10 below the largest 32-bit value, a pay of 300 would go 290 past it. Signed overflow is
// undefined in C++, so the sum has to be limited before it is formed in 32 bits.
TEST_F(TrashCollectionTest, theCompletionPayStopsAtTheLargestCash) {
  store.set_int("TotalCash", std::numeric_limits<std::int32_t>::max() - 10);
  handler->PlayAllTrashAnim();
  EXPECT_EQ(store.get_int("TotalCash"), std::numeric_limits<std::int32_t>::max());
}

TEST_F(TrashCollectionTest, theClipsEventsShowAndHideTheContainerGarbageAndSounds) {
  SceneObject& pump = rig->add_child("Pump");
  SceneObject& rumble = rig->add_child("Rumble");
  hydraulics->hydraulics = &pump;
  hydraulics->CollectTrash = &rumble;
  auto& cabin_script = rig->add_component<AnimationScript>();
  cabin_script.TrashCabin = handler->TrashCabin;
  cabin_script.ShowTrash();
  EXPECT_TRUE(handler->TrashCabin->active_self());
  hydraulics->PlayHydraulicsSound();
  EXPECT_TRUE(pump.active_self());
  container->HideContainer();  // no Hydralics animator: it only hides the container
  EXPECT_FALSE(container->Container->active_self());
  container->DropGarbage();
  EXPECT_TRUE(container->Garbage->active_self());
  EXPECT_TRUE(container->DropTrashSource->is_playing());
  hydraulics->StopHydraulicsSound();
  hydraulics->PlayCollectTrashSound();
  EXPECT_FALSE(pump.active_self());
  EXPECT_TRUE(rumble.active_self());
  hydraulics->StopCollectTrashSound();
  // Hydraulics was given no reference to the container, and the fixture does not set
  // TrashContainer::instance, so the container must have registered itself by now.
  hydraulics->HideTrash();  // through the container's instance
  EXPECT_FALSE(rumble.active_self());
  EXPECT_FALSE(container->Garbage->active_self());
  // With an animator of the arm's own, hiding the container starts it.
  Animator& arm = rig->add_child("Arm").add_component<Animator>();
  arm.set_enabled(false);
  container->Hydralics = &arm;
  // The container is already hidden by the earlier call, so HideContainer has to start the arm
  // even when nothing is left to hide.
  container->HideContainer();
  EXPECT_TRUE(arm.enabled());
}

// The fixture hands Hydraulics neither the animator nor the panel, so DisableAnimator finds both
// by itself.
TEST_F(TrashCollectionTest, theLastEventStopsTheAnimatorAndOpensTheCompletePanelWithTimeRunning) {
  animator->set_enabled(true);
  hydraulics->DisableAnimator();
  EXPECT_FALSE(animator->enabled());
  EXPECT_TRUE(ui->LevelCompletePanel->active_self());
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 1.0);
}

// The stored level, the layout shown for it and whether it is reported.
struct StoredLevel {
  const char* name;
  std::int32_t stored;
  // Index of the one layout that must be active. 0 also stands for a refused value, so logged
  // tells the two cases apart.
  int shown;
  bool logged;
};
TR_PRINT_CASE_BY_NAME(StoredLevel)

class TrashTruckMissionsTest : public ::testing::TestWithParam<StoredLevel> {};

TEST_P(TrashTruckMissionsTest, theStoredLevelIsShownAndOneTheGameHasNotShowsLevelZero) {
  const StoredLevel& c = GetParam();
  TestRuntime t;
  t.store.set_int("SelectedLevel", c.stored);
  SceneObject& holder = t.runtime.active_scene()->create_object("Levels");
  auto& missions = holder.add_component<TrashTruckMissions>();
  for (int n = 0; n < 10; ++n) {
    SceneObject& level = holder.add_child("Level" + std::to_string(n));
    level.set_active(false);
    missions.Levels.emplace_back(&level);
  }
  // The message carries the stored number, so a line that one case leaves in the global log cannot
  // pass for another's.
  const std::string mark = "SelectedLevel " + std::to_string(c.stored) + " is not a level";
  t.frames(1);
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(missions.Levels[static_cast<std::size_t>(n)]->active_self(), n == c.shown) << n;
  }
  EXPECT_EQ(Log::global().contains(mark), c.logged);
}

// Ten layouts make 0 to 9 the valid range. -3 has to be refused before it serves as an unsigned
// index, and 2147483647 would overflow in a check that adds one to it first.
INSTANTIATE_TEST_SUITE_P(Levels, TrashTruckMissionsTest,
                         ::testing::Values(StoredLevel{"the first", 0, 0, false}, StoredLevel{"5", 5, 5, false},
                                           StoredLevel{"the last", 9, 9, false},
                                           StoredLevel{"one past the last", 10, 0, true},
                                           StoredLevel{"negative", -3, 0, true},
                                           StoredLevel{"the largest number", 2147483647, 0, true}),
                         CaseNamer{});

// A plain TEST can share this suite name because GoogleTest registers the parameterised cases
// under the prefix Levels/. With Levels empty, even the fallback to level 0 has nothing to show.
TEST(TrashTruckMissionsTest, withoutLayoutsItIsLoggedAndNothingIsShown) {
  TestRuntime empty;
  empty.runtime.active_scene()->create_object("Levels").add_component<TrashTruckMissions>();
  empty.frames(1);  // no layouts: logged, nothing shown, no fault
  EXPECT_TRUE(Log::global().contains("no level layouts"));
}

// The truck arrow polls for its goal; the markers follow the truck.
TEST(GuidanceArrowTest, theTruckArrowFindsALateTargetAndKeepsItsFirst) {
  TestRuntime t;
  Scene& scene = *t.runtime.active_scene();
  SceneObject& arrow = scene.create_object("Arrow");
  auto& script = arrow.add_component<ArrowScriptForTruck>();
  t.frames(2);
  EXPECT_FALSE(script.target);
  SceneObject& bay = scene.create_object("Bay");
  bay.set_position(Vec3(30.0F, 0.0F, 0.0F));
  auto& mark = scene.create_object("Mark").add_component<ArrowTarget>();
  mark.Target = &bay;
  t.frames(1);  // the target starts; the arrow takes it
  t.frames(1);  // and turns to it
  EXPECT_EQ(script.target.get(), &bay);
  EXPECT_GT(glm::dot(arrow.forward(), Vec3(1.0F, 0.0F, 0.0F)), 0.999F);
  SceneObject& other = scene.create_object("Other");
  other.set_position(Vec3(0.0F, 0.0F, -30.0F));
  scene.create_object("Mark2").add_component<ArrowTarget>().Target = &other;
  t.frames(2);
  EXPECT_EQ(script.target.get(), &bay);
  ArrowTarget::instance = nullptr;
  ArrowScriptForTruck::instance = nullptr;
}

TEST(GuidanceArrowTest, theHeadingMarkerCopiesTheTrucksHeadingAndKeepsItWhenTheTruckGoes) {
  TestRuntime t;
  Scene& scene = *t.runtime.active_scene();
  auto& gameplay = scene.create_object("Gameplay").add_component<GameplayHandler>();
  SceneObject& truck = scene.create_object("Truck");
  truck.set_euler_angles(Vec3(0.0F, 90.0F, 0.0F));
  gameplay.playerCar = &truck;
  SceneObject& needle = scene.create_object("Needle");
  // From here, looking at a truck at the origin would give a forward x of about -0.71, so the +1
  // expected below tells copying the heading from looking at the truck.
  needle.set_position(Vec3(100.0F, 5.0F, 100.0F));  // where it is does not matter
  needle.add_component<ImageLookAt>();
  SceneObject& cam = scene.create_object("Cam");
  cam.set_position(Vec3(0.0F, 0.0F, -10.0F));
  cam.add_component<lookAt>().player = &truck;
  t.frames(2);
  EXPECT_GT(glm::dot(needle.forward(), Vec3(1.0F, 0.0F, 0.0F)), 0.999F);
  EXPECT_GT(glm::dot(cam.forward(), Vec3(0.0F, 0.0F, 1.0F)), 0.999F);
  // playerCar and player are still set at this point, so both scripts must cope with a truck that
  // is gone, and the needle must hold its last heading.
  t.runtime.destroy(truck);
  t.frames(2);
  EXPECT_GT(glm::dot(needle.forward(), Vec3(1.0F, 0.0F, 0.0F)), 0.999F);
  ImageLookAt::instance = nullptr;
  GameplayHandler::instance = nullptr;
}

}  // namespace
}  // namespace tr::test
