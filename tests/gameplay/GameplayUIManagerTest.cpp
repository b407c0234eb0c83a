/*
 * Tests the gameplay HUD as the conductor of a visit to the city: mission starts, count-down,
 * pause, leaving, completion, voices and the way back to the menu. HudWorld builds a scene with a
 * handler, two missions, the panels and an ads service; a test presses a HUD method, steps frames
 * at 60 per second and reads the panels, the store, the runtime's globals and flow_state. Much of
 * the behaviour is delayed, so tests often check one frame before a deadline and again on it.
 * Mission scripts and the start zone are reached through static instance references, which tests
 * set or clear where the scene does not.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "gameplay/MissionsParent.h"
#include "missions/CheckPointMissionScript.h"
#include "missions/DestructionMissionScript.h"
#include "missions/DestructionStartTrigger.h"
#include "platform/ads/HouseAds.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"
#include "platform/physics/RigidBody.h"
#include "services/AdsManager.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"
#include "world/AudioMixerForVehicle.h"

namespace tr::test {
namespace {

using Flow = GameplayUIManager::FlowState;

// A gameplay scene built in code: the handler with a vehicle and the city groups, one
// checkpoint mission of five checkpoints, one destruction mission with its start zone,
// the HUD with every panel it switches, and the ads manager the game runs beside it.
struct HudWorld : TestRuntime {
  // Sets up what exists beside the scene, before build is called. The runtime shares ownership of
  // the ads service, so the raw pointer kept here stays valid as long as the runtime does.
  HudWorld() {
    auto service = std::make_shared<HouseAds>();
    ads = service.get();
    runtime.add_system(service);
    runtime.add_system(std::make_shared<AudioSystem>());
    // The ads manager lives among the runtime's survivors and not in the active scene, so it is no
    // part of what build creates.
    manager = &runtime.survivors().create_object("AdsManager").add_component<AdsManager>();
    // A minimal menu scene, so that going back to the menu has something to load.
    runtime.register_scene("MainMenu", SceneRecipe{{}, [](SceneBuild& b) { b.scene().create_object("Menu"); }});
  }

  // Call once, after the store is filled, because the HUD and the handler read it as they start.
  // With with_missions false there is no MissionsParent, and the mission, pose and zone pointers
  // stay null.
  void build(bool with_missions = true) {
    Scene& scene = *runtime.active_scene();
    auto car = std::make_shared<SceneObject>("Truck");
    car->set_tag("Player");
    car->add_component<RigidBody>();
    car->add_component<AudioMixerForVehicle>();
    car->add_child("Engine").add_component<AudioSource>();
    scene.add_template(car);

    SceneObject& start = scene.create_object("Start");
    // The vehicle starts at x = 5. The mission poses lie at x = 40 and x = -200, so x alone tells
    // whether the player has been moved.
    start.set_position({5, 0.5F, 7});
    for (const char* name : {"Traffic", "Pedestrians", "Triggers", "Cameras", "Items", "Arrow"}) {
      world[name] = &scene.create_object(name);
    }

    if (with_missions) {
      SceneObject& missions = scene.create_object("Missions");
      auto& parent = missions.add_component<MissionsParent>();
      SceneObject& cp = missions.add_child("Checkpoint0");
      // Missions start inactive, and a script on an inactive object is not created yet; a later
      // test relies on that to prove a mission was never switched on.
      cp.set_active(false);
      checkpoint_pose = &cp.add_child("StartPose");
      checkpoint_pose->set_position({40, 0.5F, -10});
      // Yaw 90 makes forward point along +x; the arena's -90 below makes it point along -x. The
      // tests check forward.x for 1 and -1.
      checkpoint_pose->set_euler_angles({0, 90, 0});
      auto& script = cp.add_component<CheckPointMissionScript>();
      // Five zones, the total that the checkpoint counter is expected to show.
      for (int i = 0; i < 5; ++i) {
        SceneObject& zone = cp.add_child("Zone" + std::to_string(i));
        zone.set_active(false);
        script.Checkpoints.emplace_back(&zone);
      }
      script.MissionStartPlayerTransform = checkpoint_pose;
      checkpoint_mission = &cp;

      SceneObject& dm = missions.add_child("Destruction0");
      dm.set_active(false);
      arena_pose = &dm.add_child("ArenaStart");
      arena_pose->set_position({-200, 0.5F, -150});
      arena_pose->set_euler_angles({0, -90, 0});
      dm.add_component<DestructionMissionScript>().playerCarTransform = arena_pose;
      destruction_mission = &dm;
      // One mission of each kind, so 0 is the only valid mission number.
      parent.Missions.emplace_back(&cp);
      parent.Destruction.emplace_back(&dm);

      // Only the pointer is kept. Nothing drives into the zone in these tests, so a test that
      // needs an entered zone assigns DestructionStartTrigger::instance itself.
      zone = &world["Triggers"]->add_child("DestructionZone").add_component<DestructionStartTrigger>();
    }

    SceneObject& hud_object = scene.create_object("HUD");
    auto h = std::make_shared<GameplayUIManager>();
    // Each panel starts in the state opposite to, or at least distinguishable from, what the tests
    // look for: the mobile controls start hidden, for example, so seeing them proves that the HUD
    // showed them.
    auto panel = [&](const char* name, bool active) {
      SceneObject& o = hud_object.add_child(name);
      o.set_active(active);
      return &o;
    };
    auto text = [&](const char* name) { return &hud_object.add_child(name).add_component<Text>(); };
    h->CashText = text("Cash");
    h->CoinText = text("Coin");
    h->CupText = text("Cup");
    h->GiftText = text("Gift");
    h->DiamondText = text("Diamond");
    h->CurrentCheckPoint = text("CurrentCheckPoint");
    h->TotalCheckPoints = text("TotalCheckPoints");
    h->LowText = text("Low");
    h->MediumText = text("Medium");
    h->HighText = text("High");
    h->MissionStartPanel = panel("MissionStartPanel", true);
    h->DestructionMissionStartPanel = panel("DestructionMissionStartPanel", true);
    h->SpeedCamSuccessPanel = panel("SpeedCamSuccessPanel", false);
    h->DrivingControls = panel("DrivingControls", true);
    h->MobileControls = panel("MobileControls", false);
    h->CustomUIPanel = panel("CustomUIPanel", true);
    h->DestructionTimer = panel("DestructionTimer", false);
    h->missionCompletePanel = panel("MissionCompletePanel", false);
    h->PauseScreen = panel("PauseScreen", false);
    h->DestructionInfoPanel = panel("DestructionInfoPanel", false);
    h->LoadingblackoutCanvas = panel("LoadingblackoutCanvas", false);
    h->CheckPointsCounter = panel("CheckPointsCounter", false);
    h->Count_1 = panel("Count_1", false);
    h->Count_2 = panel("Count_2", false);
    h->Count_3 = panel("Count_3", false);
    h->Count_Go = panel("Count_Go", false);
    // Both buttons start visible; a pause has to hide the one that does not fit the situation.
    h->BackToGarageBtn = panel("BackToGarageBtn", true);
    h->LeaveMissionBtn = panel("LeaveMissionBtn", true);
    for (const char* name : {"Tilt", "Arrows", "Steering", "SoundOn", "SoundOff"}) {
      Image* image = &hud_object.add_child(name).add_component<Image>();
      // The chain of conditionals below selects a member to assign to, not a value. SoundOff is
      // the final branch, so a name added to the list without its own test would overwrite it.
      const std::string n = name;
      (n == "Tilt"       ? h->Tilt
       : n == "Arrows"   ? h->Arrows
       : n == "Steering" ? h->Steering
       : n == "SoundOn"  ? h->SoundOn
                         : h->SoundOff) = image;
    }
    h->StreetFx = &hud_object.add_child("StreetFx").add_component<AudioSource>();
    for (int i = 0; i < 3; ++i) {
      // 22050 samples at 22050 per second make each line exactly one second long, which the voice
      // test counts on when it waits for the end.
      voices.push_back(
          std::make_shared<AudioClip>("Voice" + std::to_string(i), std::vector<float>(22050, 0.1F), 22050));
    }
    // Voices 0 and 1 are male and 2 is female; the voice cases name the lines by these numbers.
    h->MenFx = {voices[0].get(), voices[1].get()};
    h->WomenFx = {voices[2].get()};
    hud = h.get();
    hud_object.attach(h);

    auto g = std::make_shared<GameplayHandler>();
    g->Cars.emplace_back(car.get());
    g->instantiatePoint = &start;
    g->Traffic = world["Traffic"];
    g->Pedestrians = world["Pedestrians"];
    g->missionTriggersParent = world["Triggers"];
    g->speedCamerasParent = world["Cameras"];
    g->itemsParent = world["Items"];
    g->Arrow = world["Arrow"];
    // Hidden before the handler is attached, so that a visible arrow later can only come from a
    // mission start.
    world["Arrow"]->set_active(false);
    handler = g.get();
    scene.create_object("Gameplay").attach(g);
    frames(12);  // started; the vehicle's audio sources are collected after 0.2 s
  }

  [[nodiscard]] RigidBody& body() const { return *handler->playerCar->get_component<RigidBody>(); }
  [[nodiscard]] bool car_muted() const {
    return handler->playerCar->find_child("Engine")->get_component<AudioSource>()->mute;
  }
  // An unset reference counts as not shown, so the checks also work for panels that were never
  // assigned.
  [[nodiscard]] static bool on(const Ref<SceneObject>& o) { return o && o->active_self(); }
  [[nodiscard]] std::string scene_name() const { return runtime.active_scene()->name(); }

  // The count-down stages and the controls, as the player sees them.
  struct Countdown {
    // One flag per stage. The stages add up: an earlier number stays on when the next one appears.
    bool one, two, three, go, controls;
    friend bool operator==(const Countdown&, const Countdown&) = default;
  };
  [[nodiscard]] Countdown countdown() const {
    return {on(hud->Count_1), on(hud->Count_2), on(hud->Count_3), on(hud->Count_Go), on(hud->MobileControls)};
  }

  // The player closes the full-screen ad showing, if one does, as soon as its close
  // button works (the game under it is held until then).
  void close_ad() {
    // Gives up after 3600 frames, one minute of game time, so an ad that never becomes closable
    // fails the assertion below instead of hanging the test.
    for (int i = 0; i < 60 * 60 && ads->showing().kind != HouseAds::PanelKind::None && !ads->showing().can_close; ++i) {
      frames(1);
    }
    if (ads->showing().kind != HouseAds::PanelKind::None) {
      // A failed assertion returns from this helper only; the calling test goes on.
      ASSERT_TRUE(ads->close_showing());
    }
  }

  HouseAds* ads = nullptr;
  AdsManager* manager = nullptr;
  // The city groups and the arrow by name. The raw pointers here and below refer to objects of the
  // scene, so they are usable only while that scene is loaded.
  std::map<std::string, SceneObject*> world;
  SceneObject* checkpoint_mission = nullptr;
  SceneObject* checkpoint_pose = nullptr;
  SceneObject* destruction_mission = nullptr;
  SceneObject* arena_pose = nullptr;
  DestructionStartTrigger* zone = nullptr;
  // Shared ownership held by the fixture: the HUD is given raw pointers to these clips.
  std::vector<std::shared_ptr<AudioClip>> voices;
  GameplayUIManager* hud = nullptr;
  GameplayHandler* handler = nullptr;
};

class HudTest : public ::testing::Test, public HudWorld {};

// Covers a stored total, a negative one, which is shown as it is, and a missing one, which shows
// 0.
TEST_F(HudTest, startShowsTheTotalsAppliesTheSettingsAndShowsTheControls) {
  store.set_int("TotalCash", 1234567);
  store.set_int("TotalCoin", 3);
  store.set_int("TotalDiamond", -2);
  // In this setting 1 means silent: the listener is expected to be paused, while 0 leaves the
  // sound on.
  store.set_int("GameSound", 1);
  build();
  EXPECT_EQ(GameplayUIManager::instance.get(), hud);
  EXPECT_EQ(hud->CashText->text, "1234567");
  EXPECT_EQ(hud->CoinText->text, "3");
  EXPECT_EQ(hud->CupText->text, "0");
  EXPECT_EQ(hud->DiamondText->text, "-2");
  // A fresh install's quality and controls, the stored sound choice.
  EXPECT_EQ(runtime.globals().quality_level, 5);
  EXPECT_EQ(hud->HighText->color, Color::yellow());
  EXPECT_EQ(runtime.globals().control_mode, ControlMode::Buttons);
  EXPECT_EQ(hud->Arrows->color, Color::yellow());
  EXPECT_TRUE(runtime.globals().audio_listener_paused);
  EXPECT_TRUE(on(hud->MobileControls));
  EXPECT_EQ(hud->flow_state(), Flow::FreeRoaming);
}

// Follows a checkpoint mission from the press to the running state. Everything before the first
// frames call is expected at once; the move to the start pose comes one second later.
TEST_F(HudTest, checkpointStartFreezesMovesThenCountsDown) {
  build();
  Log::global().clear_history();
  hud->StartMission();
  EXPECT_FALSE(on(hud->MobileControls));
  EXPECT_TRUE(checkpoint_mission->active_self());
  ASSERT_NE(CheckPointMissionScript::instance.get(), nullptr);
  EXPECT_EQ(&CheckPointMissionScript::instance->object(), checkpoint_mission);
  EXPECT_TRUE(world["Arrow"]->active_self());
  EXPECT_TRUE(body().kinematic());
  EXPECT_TRUE(handler->isMissionStarted);
  EXPECT_FALSE(world["Triggers"]->active_self());
  EXPECT_TRUE(on(hud->CheckPointsCounter));
  EXPECT_EQ(hud->CurrentCheckPoint->text, "0");
  EXPECT_EQ(hud->TotalCheckPoints->text, "5");
  EXPECT_TRUE(Log::global().contains("request interstitial"));
  EXPECT_EQ(hud->flow_state(), Flow::CheckpointStarting);

  // The vehicle stays kinematic at its old place for 59 frames. On the 60th it is moved, turned
  // and released.
  frames(59);
  EXPECT_NEAR(handler->playerCar->position().x, 5.0F, 1e-4);
  frames(1);
  EXPECT_NEAR(handler->playerCar->position().x, 40.0F, 1e-4);
  EXPECT_NEAR(handler->playerCar->forward().x, 1.0F, 1e-4);
  EXPECT_FALSE(body().kinematic());

  // From the press: stages at 2, 3.5 and 5 s, go and the controls at 6.5 s.
  const struct {
    int frame;  // since the press, at 60 per second
    Countdown shown;
  } timeline[] = {
      {119, {false, false, false, false, false}}, {120, {true, false, false, false, false}},
      {209, {true, false, false, false, false}},  {210, {true, true, false, false, false}},
      {300, {true, true, true, false, false}},    {389, {true, true, true, false, false}},
      {390, {true, true, true, true, true}},
  };
  // Sixty frames have already passed since the press. The loop steps by differences, so the first
  // row runs 119 - 60 = 59 frames.
  int at = 60;
  for (const auto& step : timeline) {
    SCOPED_TRACE(step.frame);
    frames(step.frame - at);
    at = step.frame;
    EXPECT_EQ(countdown(), step.shown);
  }
  EXPECT_EQ(hud->flow_state(), Flow::CheckpointRunning);
}

// Stage two is due at frame 210 and the pause comes at 150, so 60 frames of the wait are left over
// and have to be exactly what remains after resuming.
TEST_F(HudTest, pausingDuringTheCountDownFreezesItAndResumingLetsItFinish) {
  build();
  hud->StartMission();
  frames(150);  // stage one showing
  hud->Pause();
  EXPECT_EQ(hud->flow_state(), Flow::Paused);
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 0.0);
  EXPECT_TRUE(runtime.globals().audio_listener_paused);
  EXPECT_TRUE(on(hud->PauseScreen));
  EXPECT_FALSE(on(hud->DrivingControls));
  EXPECT_FALSE(on(hud->BackToGarageBtn));
  EXPECT_TRUE(on(hud->LeaveMissionBtn));
  // The pause's interstitial goes; the pause holds the count-down as the ad did.
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::Interstitial);
  close_ad();
  // Ten seconds of frames, longer than the whole count-down. With the time scale at 0 none of them
  // may count towards the next stage.
  frames(600);
  EXPECT_EQ(countdown(), (Countdown{true, false, false, false, false}));
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 0.0);

  hud->Resume();
  EXPECT_FALSE(on(hud->PauseScreen));
  EXPECT_TRUE(on(hud->DrivingControls));
  EXPECT_FALSE(runtime.globals().audio_listener_paused);
  // 59 frames are one too few for the remaining 60; the next frame shows stage two.
  frames(59);
  EXPECT_FALSE(on(hud->Count_2));
  frames(1);
  EXPECT_TRUE(on(hud->Count_2));
  // From stage two at 210 to go at 390 are 180 frames, so the rest of the count-down keeps its
  // usual pace.
  frames(180);
  EXPECT_EQ(countdown(), (Countdown{true, true, true, true, true}));
  EXPECT_EQ(hud->flow_state(), Flow::CheckpointRunning);
}

// Whether the player is in a mission when pausing.
struct PausePlace {
  const char* name;
  bool in_mission;
};
TR_PRINT_CASE_BY_NAME(PausePlace)

class HudPauseTest : public HudTest, public ::testing::WithParamInterface<PausePlace> {};

// No frame runs between the mission start and the pause, so the choice of button has to be right
// from the moment of the press.
TEST_P(HudPauseTest, pauseOffersLeavingTheMissionOnlyDuringOne) {
  const bool in_mission = GetParam().in_mission;
  build();
  if (in_mission) {
    hud->StartDestructionMission();
  }
  hud->Pause();
  EXPECT_EQ(on(hud->BackToGarageBtn), !in_mission);
  EXPECT_EQ(on(hud->LeaveMissionBtn), in_mission);
}

INSTANTIATE_TEST_SUITE_P(Places, HudPauseTest,
                         ::testing::Values(PausePlace{"roaming", false}, PausePlace{"in a mission", true}),
                         CaseNamer{});

// The sound choice stored while paused, how the pause ends and whether the listener is
// paused after.
struct PauseEnd {
  const char* name;
  // 0 for sound on, 1 for sound off.
  std::int32_t game_sound;
  bool back_to_menu;
  bool paused_after;
};
TR_PRINT_CASE_BY_NAME(PauseEnd)

class HudPauseEndTest : public HudTest, public ::testing::WithParamInterface<PauseEnd> {};

TEST_P(HudPauseEndTest, resumeFollowsTheSoundSettingAndBackToMenuAlwaysUnpauses) {
  const PauseEnd& c = GetParam();
  build();
  hud->Pause();
  // Written after Pause, so the result shows that the setting is read when the pause ends and not
  // remembered from when it began.
  store.set_int("GameSound", c.game_sound);
  // Resume follows the setting, whereas going back to the menu releases the listener even when the
  // setting says silent.
  c.back_to_menu ? hud->BackToMenu() : hud->Resume();
  EXPECT_EQ(runtime.globals().audio_listener_paused, c.paused_after);
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 1.0);
  EXPECT_FALSE(on(hud->PauseScreen));
}

INSTANTIATE_TEST_SUITE_P(Ends, HudPauseEndTest,
                         ::testing::Values(PauseEnd{"resume, sound on", 0, false, false},
                                           PauseEnd{"resume, sound off", 1, false, true},
                                           PauseEnd{"back to menu, sound off", 1, true, false}),
                         CaseNamer{});

// The sound buttons only record the choice while the pause screen is up; Resume applies it. Two
// rounds are needed, one for each direction.
TEST_F(HudTest, pauseScreenSoundButtonsTakeEffectOnResume) {
  build();
  hud->Pause();
  hud->PauseSound();
  EXPECT_TRUE(hud->PauseAudio);
  hud->Resume();
  EXPECT_TRUE(runtime.globals().audio_listener_paused);  // the game stays silent
  // This pause begins with the game already silent, so the listener staying paused until Resume is
  // what distinguishes a delayed choice from an immediate one.
  hud->Pause();
  hud->ResumeSound();
  EXPECT_FALSE(hud->PauseAudio);
  EXPECT_TRUE(runtime.globals().audio_listener_paused);  // not before the pause screen closes
  hud->Resume();
  EXPECT_FALSE(runtime.globals().audio_listener_paused);
}

// Whether the arrow was already hidden when the player leaves a checkpoint mission.
struct ArrowBefore {
  const char* name;
  bool hidden;
};
TR_PRINT_CASE_BY_NAME(ArrowBefore)

class HudLeaveCheckpointTest : public HudTest, public ::testing::WithParamInterface<ArrowBefore> {};

TEST_P(HudLeaveCheckpointTest, leavingACheckpointMissionKeepsTheCounterAndHidesTheArrow) {
  const bool arrow_hidden_before = GetParam().hidden;
  build();
  hud->StartMission();
  // Between stage one at frame 120 and stage two at 210, so the mission is left in the middle of
  // its count-down.
  frames(200);
  // Leaving has to hide the arrow, not toggle it: one that is already hidden must stay hidden.
  if (arrow_hidden_before) {
    world["Arrow"]->set_active(false);
  }
  hud->Pause();
  close_ad();
  hud->LeaveMission();
  EXPECT_FALSE(checkpoint_mission->active_self());
  EXPECT_FALSE(world["Arrow"]->active_self());
  EXPECT_TRUE(on(hud->CheckPointsCounter));
  EXPECT_FALSE(handler->isMissionStarted);
  EXPECT_TRUE(world["Triggers"]->active_self());
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 1.0);
  EXPECT_EQ(hud->flow_state(), Flow::FreeRoaming);
  // Leaving a mission pays no reward.
  EXPECT_EQ(store.get_int("TotalCash"), 0);
  // The count-down under way is not stopped.
  frames(200);
  EXPECT_TRUE(on(hud->MobileControls));
  EXPECT_EQ(hud->flow_state(), Flow::FreeRoaming);
}

INSTANTIATE_TEST_SUITE_P(Arrows, HudLeaveCheckpointTest,
                         ::testing::Values(ArrowBefore{"arrow showing", false},
                                           ArrowBefore{"arrow already hidden", true}),
                         CaseNamer{});

// A destruction mission starts without a count-down: the groups go at once, and one second later
// the player stands in the arena and the mission is running.
TEST_F(HudTest, destructionStartMovesThePlayerIntoTheArenaAndSwitchesTheZoneOff) {
  build();
  // Stands in for driving into the zone, so the HUD has a zone to switch off.
  DestructionStartTrigger::instance = zone;
  hud->StartDestructionMission();
  EXPECT_TRUE(hud->isDestructionMission);
  // Unlike the handler's DisableEverything on its own, this start clears the traffic and the
  // pedestrians as well.
  for (const char* group : {"Traffic", "Pedestrians", "Cameras", "Triggers", "Items"}) {
    SCOPED_TRACE(group);
    EXPECT_FALSE(world[group]->active_self());
  }
  EXPECT_TRUE(destruction_mission->active_self());
  EXPECT_EQ(DestructionMissionScript::instance.get(), destruction_mission->get_component<DestructionMissionScript>());
  EXPECT_TRUE(body().kinematic());
  EXPECT_TRUE(on(hud->MobileControls));  // no count-down: the controls stay
  EXPECT_EQ(hud->flow_state(), Flow::DestructionStarting);

  frames(60);
  // The zone is switched off itself, not only hidden through its parent group, so it stays off
  // when the triggers group returns.
  EXPECT_FALSE(zone->object().active_self());
  EXPECT_NEAR(handler->playerCar->position().x, -200.0F, 1e-4);
  EXPECT_NEAR(handler->playerCar->forward().x, -1.0F, 1e-4);
  EXPECT_FALSE(on(hud->DestructionMissionStartPanel));
  EXPECT_FALSE(body().kinematic());
  EXPECT_TRUE(on(hud->DestructionInfoPanel));
  EXPECT_EQ(hud->flow_state(), Flow::DestructionRunning);
}

TEST_F(HudTest, leavingADestructionMissionBringsTheCityBackAndHidesTheTimer) {
  build();
  DestructionStartTrigger::instance = zone;
  hud->StartDestructionMission();
  frames(60);
  // Switched on by hand, since the panel starts hidden and LeaveMission hiding it could not be
  // seen otherwise.
  hud->DestructionTimer->set_active(true);
  hud->Pause();
  hud->LeaveMission();
  EXPECT_FALSE(destruction_mission->active_self());
  EXPECT_TRUE(world["Traffic"]->active_self());
  EXPECT_TRUE(world["Pedestrians"]->active_self());
  EXPECT_TRUE(world["Cameras"]->active_self());
  EXPECT_FALSE(on(hud->DestructionTimer));
  EXPECT_FALSE(hud->isDestructionMission);
  EXPECT_FALSE(zone->object().active_self());  // the zone stays off for the visit
  EXPECT_EQ(hud->flow_state(), Flow::FreeRoaming);
}

// Goes through completion, the reward and the continue button. The timer goes and the audio is
// muted at once; the money and the stopped time follow a second later.
TEST_F(HudTest, continuingAfterADestructionMissionRestoresTheCityAndLeavesCheckpointMissionsAlone) {
  build();
  DestructionStartTrigger::instance = zone;
  hud->StartDestructionMission();
  frames(60);
  hud->DestructionTimer->set_active(true);
  handler->DestructionMissionComplete();
  EXPECT_FALSE(on(hud->DestructionTimer));
  EXPECT_TRUE(car_muted());
  frames(60);
  EXPECT_EQ(store.get_int("TotalCash"), 1000);
  EXPECT_EQ(hud->CashText->text, "1000");
  EXPECT_EQ(hud->flow_state(), Flow::MissionComplete);
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 0.0);
  // Two more seconds of frames with time at 0: the reward must not be paid a second time.
  frames(120);  // time stands still until the player continues
  EXPECT_EQ(store.get_int("TotalCash"), 1000);

  // No frame runs between this press and the checks below, so they describe what continuing does
  // immediately, with its video ad requested.
  hud->MissionCompleteContinue();
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::Video);
  for (const char* group : {"Traffic", "Pedestrians", "Cameras", "Triggers", "Items"}) {
    SCOPED_TRACE(group);
    EXPECT_TRUE(world[group]->active_self());
  }
  EXPECT_FALSE(destruction_mission->active_self());
  EXPECT_FALSE(checkpoint_mission->active_self());
  // Inactive alone would not be enough: a continue that switched the checkpoint mission on and off
  // again would have created its script.
  EXPECT_EQ(checkpoint_mission->get_component<CheckPointMissionScript>()->created(), false);
  EXPECT_FALSE(hud->isDestructionMission);
  EXPECT_FALSE(car_muted());
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 1.0);
  EXPECT_FALSE(handler->isMissionStarted);
  EXPECT_FALSE(on(hud->missionCompletePanel));
  EXPECT_TRUE(on(hud->DrivingControls));
  EXPECT_EQ(hud->flow_state(), Flow::FreeRoaming);
}

TEST_F(HudTest, continuingAfterACheckpointMissionSwitchesItsObjectOff) {
  build();
  hud->StartMission();
  // Past go at frame 390, so the count-down is over and cannot mix with the completion.
  frames(400);
  handler->CheckPointMissionComplete();
  frames(60);
  EXPECT_EQ(hud->flow_state(), Flow::MissionComplete);
  hud->MissionCompleteContinue();
  EXPECT_FALSE(checkpoint_mission->active_self());
  EXPECT_FALSE(handler->isMissionStarted);
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 1.0);
  EXPECT_EQ(store.get_int("TotalCash"), 1000);
}

// Where the player presses back to menu from.
struct BackToMenuFrom {
  const char* name;
  bool pause_first;
  int completion_frames_before;  // -1: no completion pending
};
TR_PRINT_CASE_BY_NAME(BackToMenuFrom)

class HudBackToMenuTest : public HudTest, public ::testing::WithParamInterface<BackToMenuFrom> {};

// The way to the menu has to work from each state in the table, including those where a completion
// is still waiting to stop time.
TEST_P(HudBackToMenuTest, backToMenuAlwaysReachesTheMainMenu) {
  const BackToMenuFrom& c = GetParam();
  build();
  manager->ShowBannerAd();
  // The banner has to be up before the press; otherwise finding it gone afterwards would prove
  // nothing.
  frames(61);
  ASSERT_TRUE(ads->banner_visible());
  if (c.completion_frames_before >= 0) {
    hud->StartMission();
    frames(400);
    handler->CheckPointMissionComplete();
    // A completion takes effect after 60 frames. With 30 run, 30 are left, and with 5 run, 55 are
    // left, so both fall within the 180 frames of blackout below.
    frames(c.completion_frames_before);
  }
  if (c.pause_first) {
    hud->Pause();
  }
  hud->BackToMenu();
  EXPECT_FALSE(ads->banner_visible());
  EXPECT_TRUE(on(hud->LoadingblackoutCanvas));
  EXPECT_FALSE(on(hud->PauseScreen));
  EXPECT_TRUE(car_muted());
  EXPECT_FALSE(runtime.globals().audio_listener_paused);
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 1.0);
  EXPECT_EQ(hud->flow_state(), Flow::Leaving);
  // The blackout lasts 180 frames, three seconds. The menu must not be loaded on frame 179 and
  // must be there on the next.
  frames(179);
  EXPECT_EQ(scene_name(), "");
  frames(1);
  EXPECT_EQ(scene_name(), "MainMenu");
  // A completion that stopped time while the blackout showed does not follow the
  // player into the menu.
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 1.0);
  // The HUD went with its scene, and the static reference must not keep pointing at it.
  EXPECT_EQ(GameplayUIManager::instance.get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Places, HudBackToMenuTest,
    ::testing::Values(BackToMenuFrom{"from the pause screen", true, -1}, BackToMenuFrom{"while roaming", false, -1},
                      BackToMenuFrom{"with a checkpoint completion half-way through its wait", false, 30},
                      BackToMenuFrom{"paused just after the completing checkpoint", true, 5}),
    CaseNamer{});

// A pedestrian's voice: how the HUD is asked to play it and which of the world's voice
// lines (by number) it may choose.
struct VoiceCase {
  const char* name;
  // A pointer to the HUD method under test, so that one test body serves both voices.
  void (GameplayUIManager::*play)();
  // Indexes into HudWorld::voices, to be compared by clip and not by name.
  std::vector<std::size_t> allowed;
};
TR_PRINT_CASE_BY_NAME(VoiceCase)

class HudVoiceTest : public HudTest, public ::testing::WithParamInterface<VoiceCase> {};

TEST_P(HudVoiceTest, pedestrianVoicesPlayOneAtATime) {
  build();
  const VoiceCase& v = GetParam();
  // The choice among several lines is not fixed, so the test accepts whichever allowed clip is
  // playing.
  std::vector<AudioClip*> allowed;
  for (const std::size_t n : v.allowed) {
    allowed.push_back(voices[n].get());
  }
  (hud->*v.play)();
  ASSERT_EQ(hud->StreetFx->voices().size(), 1U);
  const auto& voice = hud->StreetFx->voices().front();
  EXPECT_NE(std::find(allowed.begin(), allowed.end(), voice.clip.get()), allowed.end());
  EXPECT_FLOAT_EQ(voice.volume, 1.0F);
  // Both kinds are asked for, to show that a line being spoken blocks the other sex's voice as
  // well as its own.
  hud->PlayMaleSound();
  hud->PlayFemaleSound();
  EXPECT_EQ(hud->StreetFx->voices().size(), 1U);  // still speaking: nothing queued
  frames(61);                                     // the line (one second) has ended
  EXPECT_FALSE(hud->StreetFx->is_playing());
}

INSTANTIATE_TEST_SUITE_P(Voices, HudVoiceTest,
                         ::testing::Values(VoiceCase{"male", &GameplayUIManager::PlayMaleSound, {0, 1}},
                                           VoiceCase{"female", &GameplayUIManager::PlayFemaleSound, {2}}),
                         CaseNamer{});

TEST_F(HudTest, withoutMaleVoiceLinesAMaleVoiceIsLoggedAndNothingPlays) {
  build();
  // The list is emptied after the build, so the choice has nothing to pick from; the press has to
  // end in a log line and not in an access to an empty list.
  hud->MenFx.clear();
  Log::global().clear_history();
  hud->PlayMaleSound();
  EXPECT_FALSE(hud->StreetFx->is_playing());
  EXPECT_TRUE(Log::global().contains("no male voice lines"));
}

// At 60 frames per second 2.5 s are 150 frames: the panel is still there after 149 and gone on the
// next, when the controls and the custom panel return.
TEST_F(HudTest, speedCameraSuccessShowsForTwoAndAHalfSeconds) {
  build();
  hud->ShowSpeedCamAnim();
  EXPECT_TRUE(on(hud->SpeedCamSuccessPanel));
  EXPECT_FALSE(on(hud->DrivingControls));
  EXPECT_FALSE(on(hud->CustomUIPanel));
  frames(149);
  EXPECT_TRUE(on(hud->SpeedCamSuccessPanel));
  frames(1);
  EXPECT_FALSE(on(hud->SpeedCamSuccessPanel));
  EXPECT_TRUE(on(hud->DrivingControls));
  EXPECT_TRUE(on(hud->CustomUIPanel));
}

// A gameplay scene missing its mission objects, or asked for a mission it lacks, and
// the line that reports it.
struct MissingMission {
  const char* name;
  bool missions;
  // Written to currentMissionIndex before the start is pressed; the scene with missions has only
  // number 0.
  std::int32_t index;
  // Part of the expected message, matched as a substring of the log.
  const char* logged;
};
TR_PRINT_CASE_BY_NAME(MissingMission)

class HudMissingMissionTest : public HudTest, public ::testing::WithParamInterface<MissingMission> {};

// A start that finds no mission must not leave the player stuck: the vehicle is released, the
// count-down runs out and the controls appear as usual. The same run then tries a destruction
// mission whose zone was never entered.
TEST_P(HudMissingMissionTest, missingMissionObjectsAreLoggedAndTheFlowGoesOn) {
  const MissingMission& c = GetParam();
  // Static members outlast a single test, so an instance set by an earlier one could hide the
  // missing object. They are cleared before the build.
  CheckPointMissionScript::instance = nullptr;
  DestructionMissionScript::instance = nullptr;
  DestructionStartTrigger::instance = nullptr;
  build(c.missions);
  handler->currentMissionIndex = c.index;
  Log::global().clear_history();
  hud->StartMission();
  EXPECT_TRUE(Log::global().contains(c.logged));
  EXPECT_TRUE(Log::global().contains("no checkpoint mission has been set up"));
  // The whole count-down up to go, so the missing start pose has been met at the one-second mark
  // on the way.
  frames(390);
  EXPECT_TRUE(Log::global().contains("has no start pose"));
  EXPECT_FALSE(body().kinematic());  // released even without a start pose
  EXPECT_TRUE(on(hud->MobileControls));
  // Used here without a completed mission, only to get back to the city before the next start.
  hud->MissionCompleteContinue();
  hud->StartDestructionMission();
  // The ad holds the game, so it has to be closed before the 60 frames below can carry the
  // destruction start to its end.
  close_ad();
  frames(60);
  EXPECT_TRUE(Log::global().contains("no destruction start zone was entered"));
  EXPECT_FALSE(body().kinematic());
  EXPECT_TRUE(on(hud->DestructionInfoPanel));
  hud->LeaveMission();
  EXPECT_EQ(hud->flow_state(), Flow::FreeRoaming);
}

// The first case has no MissionsParent at all; the other two have one, but ask for a number above
// and below the only valid one, 0.
INSTANTIATE_TEST_SUITE_P(
    Missing, HudMissingMissionTest,
    ::testing::Values(MissingMission{"no MissionsParent", false, 0, "there is no MissionsParent"},
                      MissingMission{"mission number out of range", true, 3, "checkpoint mission 3 does not exist"},
                      MissingMission{"negative mission number", true, -1, "checkpoint mission -1 does not exist"}),
    CaseNamer{});

// The HUD stands alone, with no handler and no panel, text or sound assigned, so each press has to
// cope with unset references.
TEST(HudAloneTest, withoutAGameplayHandlerTheButtonsDoNothingHarmful) {
  TestRuntime t;
  SceneObject& hud_object = t.runtime.active_scene()->create_object("HUD");
  auto& h = hud_object.add_component<GameplayUIManager>();
  t.frames(1);
  Log::global().clear_history();
  h.StartMission();
  h.StartDestructionMission();
  h.Pause();
  h.LeaveMission();
  h.MissionCompleteContinue();
  h.PlayMaleSound();
  h.ShowSpeedCamAnim();
  // Longer than the 390 frames of a count-down, so delayed steps that the presses may have begun
  // also run without a handler. At the end time must be running normally, despite the Pause among
  // them.
  t.frames(400);
  EXPECT_TRUE(Log::global().contains("there is no gameplay handler"));
  EXPECT_DOUBLE_EQ(t.runtime.time_scale(), 1.0);
}

}  // namespace
}  // namespace tr::test
