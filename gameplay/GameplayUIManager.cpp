/*
 * Drives the gameplay HUD: counters, pedestrian voices, the start of side missions, their end, the
 * pause screen and its settings. Starting a mission freezes the vehicle, sets a starting phase and
 * launches a routine that moves the vehicle to the mission's start pose, releases it and enters
 * the running phase. The mission object is looked up from the gameplay handler's
 * currentMissionIndex each time, at the start and again at the end, so that index has to stay the
 * same in between. Time scale is shared with the handler, which stops it at completion;
 * MissionCompleteContinue starts it again. flow_state sums up phase_, the flags and the complete
 * panel as one state.
 */
#include "gameplay/GameplayUIManager.h"

#include <string>
#include <utility>

#include "gameplay/GameplayHandler.h"
#include "gameplay/MissionsParent.h"
#include "missions/CheckPointMissionScript.h"
#include "missions/DestructionMissionScript.h"
#include "missions/DestructionStartTrigger.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/RigidBody.h"
#include "services/AdsManager.h"
#include "world/AudioMixerForVehicle.h"

namespace tr {

Instance<GameplayUIManager> GameplayUIManager::instance;

namespace {

// An unset reference is skipped without a report, so a scene may leave out a panel or button.
void set_active(const Ref<SceneObject>& object, bool active) {
  if (object) {
    object->set_active(active);
  }
}

// The ads manager lives for the whole run; a scene started without it (a test) just
// shows no ads.
AdsManager* ads() { return AdsManager::instance.get(); }

// Every way of the HUD to the gameplay handler: the gameplay scene always has one, so
// its absence is a broken scene, said each time it is needed.
GameplayHandler* handler() {
  GameplayHandler* h = GameplayHandler::instance.get();
  TR_RETURN_VALUE_IF(h == nullptr, nullptr, "GameplayUIManager", "there is no gameplay handler in the scene");
  return h;
}

}  // namespace

const char* to_string(GameplayUIManager::FlowState state) {
  using enum GameplayUIManager::FlowState;
  switch (state) {
    case FreeRoaming:
      return "free roaming";
    case CheckpointStarting:
      return "checkpoint mission starting";
    case CheckpointRunning:
      return "checkpoint mission running";
    case DestructionStarting:
      return "destruction mission starting";
    case DestructionRunning:
      return "destruction mission running";
    case MissionComplete:
      return "mission complete";
    case Paused:
      return "paused";
    case Leaving:
      return "leaving";
  }
  // Reached only by a value outside the enumerators. The switch has no default label, which lets
  // compilers warn when a new state is added without a case.
  return "free roaming";
}

// The quoted names are separate from the C++ members, so renaming a member does not rename its
// entry. The routines are not registered as handlers; they are started from the methods that
// prepare their state.
void GameplayUIManager::describe(Describe<GameplayUIManager>& d) {
  using G = GameplayUIManager;
  d.name("GameplayUIManager");
  d.field("flashScreen", &G::flashScreen);
  d.field("CashCollectedAnim", &G::CashCollectedAnim);
  d.field("CoinCollectedAnim", &G::CoinCollectedAnim);
  d.field("DiamondCollectedAnim", &G::DiamondCollectedAnim);
  d.field("CupCollectedAnim", &G::CupCollectedAnim);
  d.field("GiftCollectedAnim", &G::GiftCollectedAnim);
  d.field("SpeedCamFailedAnim", &G::SpeedCamFailedAnim);
  d.field("flashAudio", &G::flashAudio);
  d.field("Cash", &G::Cash);
  d.field("Coin", &G::Coin);
  d.field("Cup", &G::Cup);
  d.field("Diamond", &G::Diamond);
  d.field("Gift", &G::Gift);
  d.field("PeopleDeath", &G::PeopleDeath);
  d.field("MenFx", &G::MenFx);
  d.field("WomenFx", &G::WomenFx);
  d.field("PeopleDeathFx", &G::PeopleDeathFx);
  d.field("StreetFx", &G::StreetFx);
  d.field("ItemsFx", &G::ItemsFx);
  d.field("CashText", &G::CashText);
  d.field("CoinText", &G::CoinText);
  d.field("CupText", &G::CupText);
  d.field("GiftText", &G::GiftText);
  d.field("DiamondText", &G::DiamondText);
  d.field("SpeedCamCurrentSpeedText", &G::SpeedCamCurrentSpeedText);
  d.field("SpeedCamRequiredSpeedText", &G::SpeedCamRequiredSpeedText);
  d.field("SpeedCamRewardText", &G::SpeedCamRewardText);
  d.field("MissionStartPanel", &G::MissionStartPanel);
  d.field("DestructionMissionStartPanel", &G::DestructionMissionStartPanel);
  d.field("SpeedCamSuccessPanel", &G::SpeedCamSuccessPanel);
  d.field("DrivingControls", &G::DrivingControls);
  d.field("MobileControls", &G::MobileControls);
  d.field("CustomUIPanel", &G::CustomUIPanel);
  d.field("DestructionTimer", &G::DestructionTimer);
  d.field("missionCompletePanel", &G::missionCompletePanel);
  d.field("PauseScreen", &G::PauseScreen);
  d.field("DestructionInfoPanel", &G::DestructionInfoPanel);
  d.field("LoadingblackoutCanvas", &G::LoadingblackoutCanvas);
  d.field("CheckPointsCounter", &G::CheckPointsCounter);
  d.field("CurrentCheckPoint", &G::CurrentCheckPoint);
  d.field("TotalCheckPoints", &G::TotalCheckPoints);
  d.field("Count_1", &G::Count_1);
  d.field("Count_2", &G::Count_2);
  d.field("Count_3", &G::Count_3);
  d.field("Count_Go", &G::Count_Go);
  d.field("isDestructionMission", &G::isDestructionMission);
  d.field("LowText", &G::LowText);
  d.field("MediumText", &G::MediumText);
  d.field("HighText", &G::HighText);
  d.field("UltraText", &G::UltraText);
  d.field("Tilt", &G::Tilt);
  d.field("Arrows", &G::Arrows);
  d.field("Steering", &G::Steering);
  d.field("SoundOn", &G::SoundOn);
  d.field("SoundOff", &G::SoundOff);
  d.field("PauseAudio", &G::PauseAudio);
  d.field("BackToGarageBtn", &G::BackToGarageBtn);
  d.field("LeaveMissionBtn", &G::LeaveMissionBtn);

  d.handler("StartMission", &G::StartMission);
  d.handler("StartDestructionMission", &G::StartDestructionMission);
  d.handler("MissionCompleteContinue", &G::MissionCompleteContinue);
  d.handler("Pause", &G::Pause);
  d.handler("Resume", &G::Resume);
  d.handler("LeaveMission", &G::LeaveMission);
  d.handler("BackToMenu", &G::BackToMenu);
  d.handler("UpdateUI", &G::UpdateUI);
  d.handler("PlayMaleSound", &G::PlayMaleSound);
  d.handler("PlayFemaleSound", &G::PlayFemaleSound);
  d.handler("ShowSpeedCamAnim", &G::ShowSpeedCamAnim);
  d.handler("CheckSettings", &G::CheckSettings);
  d.handler("CheckSound", &G::CheckSound);
  d.handler("CheckQuality", &G::CheckQuality);
  d.handler("CheckControls", &G::CheckControls);
  d.handler("Low", &G::Low);
  d.handler("Medium", &G::Medium);
  d.handler("High", &G::High);
  d.handler("Ultra", &G::Ultra);
  d.handler("TiltControls", &G::TiltControls);
  d.handler("ArrowsControls", &G::ArrowsControls);
  d.handler("SteeringControls", &G::SteeringControls);
  d.handler("PauseSound", &G::PauseSound);
  d.handler("ResumeSound", &G::ResumeSound);
}

GameplayUIManager::GameplayUIManager() = default;

void GameplayUIManager::on_creation() {
  instance = this;
  // From the runtime's one generator, so a recorded run picks the same voices again.
  voice_pick_.seed(Runtime::current().random()());
}

// Counters and settings marks are brought into line with the stored values before the driving
// controls are switched on.
void GameplayUIManager::on_start() {
  UpdateUI();
  CheckSettings();
  set_active(MobileControls, true);
}

// The order of the tests is the rule: leaving wins over paused, paused over the complete panel,
// and the panel over phase_. Pausing during a countdown therefore gives Paused, and resuming gives
// CheckpointStarting again, because Pause and Resume leave phase_ alone. A finished mission
// likewise keeps its running phase behind the panel until MissionCompleteContinue.
GameplayUIManager::FlowState GameplayUIManager::flow_state() const {
  if (leaving_) {
    return FlowState::Leaving;
  }
  if (paused_) {
    return FlowState::Paused;
  }
  if (missionCompletePanel && missionCompletePanel->active_self()) {
    return FlowState::MissionComplete;
  }
  switch (phase_) {
    case Phase::Roaming:
      return FlowState::FreeRoaming;
    case Phase::CheckpointStarting:
      return FlowState::CheckpointStarting;
    case Phase::CheckpointRunning:
      return FlowState::CheckpointRunning;
    case Phase::DestructionStarting:
      return FlowState::DestructionStarting;
    case Phase::DestructionRunning:
      return FlowState::DestructionRunning;
  }
  return FlowState::FreeRoaming;
}

// ---------------------------------------------------------------------------------
// Counters and sounds.

void GameplayUIManager::UpdateUI() {
  KeyValueStore& store = Runtime::current().store();
  // Holds pointers to the references, so the loop tests and writes the component's own fields. A
  // label that is not set in the scene is skipped, and the others are still written.
  const std::pair<Ref<Text>*, const char*> counters[] = {
      {&CashText, "TotalCash"}, {&CoinText, "TotalCoin"},       {&CupText, "TotalCup"},
      {&GiftText, "TotalGift"}, {&DiamondText, "TotalDiamond"},
  };
  // The texts are a snapshot of the store: code that changes a total has to call UpdateUI
  // afterwards for the HUD to show it.
  for (const auto& [text, key] : counters) {
    if (*text) {
      (*text)->text = std::to_string(store.get_int(key));
    }
  }
}

void GameplayUIManager::play_voice(const std::vector<Ref<AudioClip>>& clips, const char* kind) {
  if (!StreetFx) {
    report_error("GameplayUIManager", "StreetFx is not set; no pedestrian voice");
    return;
  }
  // One voice at a time: a line asked for while another plays is dropped, not queued.
  if (StreetFx->is_playing()) {
    return;
  }
  // This has to come before the pick below: with no clips, size() - 1 would wrap round to the
  // largest index.
  if (clips.empty()) {
    report_error("GameplayUIManager", "no ", kind, " voice lines");
    return;
  }
  // Both bounds are inclusive, so 4 clips give an index from 0 to 3. If the chosen entry is
  // missing, that is reported and no other line is tried.
  std::uniform_int_distribution<std::size_t> pick(0, clips.size() - 1);
  AudioClip* clip = clips[pick(voice_pick_)].get();
  if (clip == nullptr) {
    report_error("GameplayUIManager", "a ", kind, " voice line is missing");
    return;
  }
  StreetFx->play_once(clip, 1.0F);
}

void GameplayUIManager::PlayMaleSound() { play_voice(MenFx, "male"); }

// Shares StreetFx with PlayMaleSound, so a male line that is still playing also holds back a
// female one.
void GameplayUIManager::PlayFemaleSound() { play_voice(WomenFx, "female"); }

void GameplayUIManager::ShowSpeedCamAnim() { start_routine(SpeedCamAnim()); }

// Swaps the driving controls for the success panel for 2.5 seconds, then swaps them back.
Routine GameplayUIManager::SpeedCamAnim() {
  set_active(SpeedCamSuccessPanel, true);
  set_active(DrivingControls, false);
  set_active(CustomUIPanel, false);
  co_await wait_seconds(2.5);
  set_active(SpeedCamSuccessPanel, false);
  set_active(DrivingControls, true);
  set_active(CustomUIPanel, true);
}

// ---------------------------------------------------------------------------------
// Player vehicle and mission objects.

SceneObject* GameplayUIManager::mission_object(bool destruction) const {
  // Both lookups are made before either is tested, so a scene that lacks both objects gets both
  // reports: handler() reports its own absence, and the branch below reports the missing parent.
  GameplayHandler* h = handler();
  MissionsParent* parent = MissionsParent::instance.get();
  if (h == nullptr || parent == nullptr) {
    if (parent == nullptr) {
      report_error("GameplayUIManager", "there is no MissionsParent in the scene");
    }
    return nullptr;
  }
  const auto& list = destruction ? parent->Destruction : parent->Missions;
  // One index serves both lists; the destruction flag decides which list it points into.
  const std::int32_t index = h->currentMissionIndex;
  const char* kind = destruction ? "destruction" : "checkpoint";
  // With 5 missions in the list, 0 to 4 are accepted, while 5 and -1 are reported and give null.
  // Callers test for null and carry on with the rest of their work.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
    report_error("GameplayUIManager", kind, " mission ", index, " does not exist (", list.size(), " in the scene)");
    return nullptr;
  }
  SceneObject* mission = list[static_cast<std::size_t>(index)].get();
  // An entry can be inside the range and still be unset, which is reported separately from a bad
  // index.
  if (mission == nullptr) {
    report_error("GameplayUIManager", kind, " mission ", index, " is missing");
  }
  return mission;
}

// Does nothing without a handler, a vehicle or a rigid body on the vehicle, so the start sequences
// can call it unconditionally.
void GameplayUIManager::set_player_kinematic(bool kinematic) {
  GameplayHandler* h = handler();
  if (h == nullptr || !h->playerCar) {
    return;
  }
  if (auto* body = h->playerCar->get_component<RigidBody>()) {
    body->set_kinematic(kinematic);
  }
}

void GameplayUIManager::move_player_to(const SceneObject& pose) {
  GameplayHandler* h = handler();
  if (h == nullptr || !h->playerCar) {
    return;
  }
  // The vehicle is frozen (kinematic) while it is moved; releasing it afterwards lets it
  // go at rest from the new pose.
  h->playerCar->set_position(pose.position());
  h->playerCar->set_rotation(pose.rotation());
}

// ---------------------------------------------------------------------------------
// Checkpoint missions.

void GameplayUIManager::StartMission() {
  if (AdsManager* a = ads()) {
    a->ShowInterstitialAd();
  }
  set_active(MobileControls, false);
  // The mission object is switched on before CheckPointMissionScript::instance is read below, so a
  // script that registers itself when activated is there to fill the counter.
  if (SceneObject* mission = mission_object(false)) {
    mission->set_active(true);
  }
  GameplayHandler* h = handler();
  if (h != nullptr) {
    set_active(h->Arrow, true);
  }
  // The vehicle stays frozen until RespositionPlayer has moved it, one second later.
  set_player_kinematic(true);
  if (h != nullptr) {
    // Besides hiding the optional content, this marks the mission as started, which Pause relies
    // on to choose its buttons.
    h->DisableEverything();
  }
  set_active(CheckPointsCounter, true);
  if (CheckPointMissionScript* mission = CheckPointMissionScript::instance.get()) {
    if (CurrentCheckPoint) {
      // Written as the mission starts: a script at checkpoint 0 with 8 checkpoints gives the texts
      // 0 and 8.
      CurrentCheckPoint->text = std::to_string(mission->currentCheckpoint);
    }
    if (TotalCheckPoints) {
      TotalCheckPoints->text = std::to_string(mission->Checkpoints.size());
    }
  } else {
    report_error("GameplayUIManager", "no checkpoint mission has been set up; the counter is not written");
  }
  // StartCounting advances from this phase and no other, which is how it notices that the mission
  // was left during the countdown.
  phase_ = Phase::CheckpointStarting;
  start_routine(RespositionPlayer());
}

Routine GameplayUIManager::RespositionPlayer() {
  co_await wait_seconds(1.0);
  // Looked up after the wait instead of being carried across it, so the routine uses the script
  // that is current when the vehicle moves.
  CheckPointMissionScript* mission = CheckPointMissionScript::instance.get();
  if (mission != nullptr && mission->MissionStartPlayerTransform) {
    move_player_to(*mission->MissionStartPlayerTransform);
  } else {
    report_error("GameplayUIManager", "the checkpoint mission has no start pose; the vehicle stays where it is");
  }
  // Runs whether or not a start pose was found; otherwise a mission without one would leave the
  // vehicle frozen.
  set_player_kinematic(false);
  start_routine(StartCounting());
}

// From the start of this routine the counts appear at 1.0, 2.5 and 4.0 seconds and Go at 5.5.
// RespositionPlayer waits a second before it, so the controls come back about 6.5 seconds of game
// time after StartMission.
Routine GameplayUIManager::StartCounting() {
  co_await wait_seconds(1.0);
  set_active(Count_1, true);
  co_await wait_seconds(1.5);
  set_active(Count_2, true);
  co_await wait_seconds(1.5);
  set_active(Count_3, true);
  co_await wait_seconds(1.5);
  set_active(Count_Go, true);
  // Kept outside the phase test below: StartMission hid these controls and LeaveMission does not
  // bring them back, so the countdown has to do it even when the mission was left meanwhile.
  set_active(MobileControls, true);
  // LeaveMission sets the phase to Roaming. Without this test a countdown that outlives the
  // mission would report it as running.
  if (phase_ == Phase::CheckpointStarting) {
    phase_ = Phase::CheckpointRunning;
  }
}

// ---------------------------------------------------------------------------------
// Destruction missions.

void GameplayUIManager::StartDestructionMission() {
  if (AdsManager* a = ads()) {
    a->ShowInterstitialAd();
  }
  // MissionCompleteContinue and LeaveMission read this flag to decide which mission list to search
  // and which content to restore, and both clear it.
  isDestructionMission = true;
  GameplayHandler* h = handler();
  if (h != nullptr) {
    // Traffic and Pedestrians are switched off for destruction missions alone. EnableEverything
    // does not restore them, so each way of ending such a mission has to switch them on itself.
    set_active(h->Traffic, false);
    set_active(h->Pedestrians, false);
    set_active(h->speedCamerasParent, false);
  }
  if (SceneObject* mission = mission_object(true)) {
    mission->set_active(true);
  }
  // Frozen here and released in SwaitchPlayer, after the move to the start pose.
  set_player_kinematic(true);
  if (h != nullptr) {
    h->DisableEverything();
  }
  phase_ = Phase::DestructionStarting;
  start_routine(SwaitchPlayer());
}

// The destruction counterpart of RespositionPlayer, with no countdown: after one second it
// switches off the start zone, moves and releases the vehicle, and swaps the start panel for the
// info panel. A missing zone or pose is reported and the remaining steps still run.
Routine GameplayUIManager::SwaitchPlayer() {
  co_await wait_seconds(1.0);
  if (DestructionStartTrigger* zone = DestructionStartTrigger::instance.get()) {
    zone->DisableThisObject();
  } else {
    report_error("GameplayUIManager", "no destruction start zone was entered; none is switched off");
  }
  DestructionMissionScript* mission = DestructionMissionScript::instance.get();
  if (mission != nullptr && mission->playerCarTransform) {
    move_player_to(*mission->playerCarTransform);
  } else {
    report_error("GameplayUIManager", "the destruction mission has no start pose; the vehicle stays where it is");
  }
  set_active(DestructionMissionStartPanel, false);
  set_player_kinematic(false);
  set_active(DestructionInfoPanel, true);
  // Keeps a mission that was left during the one-second wait from being marked as running.
  if (phase_ == Phase::DestructionStarting) {
    phase_ = Phase::DestructionRunning;
  }
}

// ---------------------------------------------------------------------------------
// Completion, pause, leaving.

void GameplayUIManager::MissionCompleteContinue() {
  if (AdsManager* a = ads()) {
    a->ShowVideoAd();
  }
  // Fetched once for both uses below. Without a handler the mission lookup fails as well, but
  // time, audio and panels are still restored.
  GameplayHandler* h = handler();
  if (isDestructionMission) {
    if (h != nullptr) {
      set_active(h->Traffic, true);
      set_active(h->Pedestrians, true);
      set_active(h->speedCamerasParent, true);
    }
    if (SceneObject* mission = mission_object(true)) {
      mission->set_active(false);
    }
  } else if (SceneObject* mission = mission_object(false)) {
    mission->set_active(false);
  }
  // Cleared after the branch above has used it, so that the next mission starts as a checkpoint
  // mission unless StartDestructionMission sets it.
  isDestructionMission = false;
  if (AudioMixerForVehicle::instance) {
    AudioMixerForVehicle::instance->ResumeCarAudio();
  }
  // Undoes the stop made by the handler when it showed the complete panel.
  Runtime::current().set_time_scale(1.0);
  if (h != nullptr) {
    h->EnableEverything();
  }
  // flow_state reports MissionComplete for as long as this panel is active, so hiding it and
  // resetting phase_ together bring the state back to free roaming.
  set_active(missionCompletePanel, false);
  set_active(DrivingControls, true);
  phase_ = Phase::Roaming;
}

void GameplayUIManager::Pause() {
  if (AdsManager* a = ads()) {
    a->ShowInterstitialAd();
  }
  Runtime& runtime = Runtime::current();
  runtime.set_time_scale(0.0);
  runtime.globals().audio_listener_paused = true;
  set_active(DrivingControls, false);
  set_active(PauseScreen, true);
  const GameplayHandler* h = handler();
  // Exactly one of the two buttons is offered. If there is no handler this is false, and the way
  // back to the garage is shown.
  const bool in_mission = h != nullptr && h->isMissionStarted;
  set_active(BackToGarageBtn, !in_mission);
  set_active(LeaveMissionBtn, in_mission);
  // Covers phase_ in flow_state without changing it, so the phase is still there after Resume.
  paused_ = true;
}

void GameplayUIManager::Resume() {
  Runtime& runtime = Runtime::current();
  runtime.set_time_scale(1.0);
  // The pause screen's sound buttons take effect here.
  if (runtime.store().get_int("GameSound") == 0) {
    // Only a stored GameSound of 0 lifts the pause that Pause put on the listener; with any other
    // value it stays paused while the game runs on.
    runtime.globals().audio_listener_paused = false;
  }
  set_active(DrivingControls, true);
  set_active(PauseScreen, false);
  paused_ = false;
}

void GameplayUIManager::LeaveMission() {
  GameplayHandler* h = handler();
  if (h != nullptr) {
    // Brings back triggers, speed cameras and items, and clears isMissionStarted. That leaves
    // Traffic and Pedestrians for the destruction branch below.
    h->EnableEverything();
  }
  if (isDestructionMission) {
    if (SceneObject* mission = mission_object(true)) {
      mission->set_active(false);
    }
    if (h != nullptr) {
      set_active(h->Traffic, true);
      set_active(h->Pedestrians, true);
    }
    // The handler hides this timer when a destruction mission is completed; a mission that is left
    // does not pass through there, so it is hidden here.
    set_active(DestructionTimer, false);
    isDestructionMission = false;
  } else if (SceneObject* mission = mission_object(false)) {
    mission->set_active(false);
  }
  if (h != nullptr && h->Arrow && h->Arrow->active_self()) {
    h->Arrow->set_active(false);
  }
  // Also tells a start routine that is still waiting not to enter its running phase.
  phase_ = Phase::Roaming;
  // Leaving happens from the pause screen, so Resume closes that screen, restarts time and applies
  // the stored sound choice.
  Resume();
}

void GameplayUIManager::BackToMenu() {
  if (AdsManager* a = ads()) {
    a->DestroyBannerAd();
    a->ShowInterstitialAd();
  }
  if (AudioMixerForVehicle::instance) {
    AudioMixerForVehicle::instance->PauseCarAudio();
  }
  Runtime& runtime = Runtime::current();
  // Pause may have stopped time, so it is set running before the blackout is shown.
  runtime.set_time_scale(1.0);
  set_active(LoadingblackoutCanvas, true);
  set_active(PauseScreen, false);
  // Unlike Resume, this does not consult GameSound: the listener's pause is lifted whatever choice
  // is stored.
  runtime.globals().audio_listener_paused = false;
  paused_ = false;
  // Tested first in flow_state, so Leaving is reported from here on, even if a late completion
  // still opens its panel during the blackout.
  leaving_ = true;
  start_routine(delay());
}

Routine GameplayUIManager::delay() {
  // A side-mission completion still waiting when the player leaves stops time during
  // this wait; counting real time lets the blackout end anyway, and the menu must not
  // inherit that stop.
  co_await wait_real_seconds(kLeaveSeconds);
  Runtime& runtime = Runtime::current();
  runtime.set_time_scale(1.0);
  runtime.load_scene("MainMenu");
}

// ---------------------------------------------------------------------------------
// The pause screen's settings panel. Its sound buttons only mark and store the
// choice: the listener stays paused until Resume.

SettingsMarks GameplayUIManager::marks() const {
  // The initialisers are positional, so their order has to match the members of SettingsMarks;
  // swapping two of the same type would still compile. The marks are gathered afresh for each
  // call, so they follow the fields' current values.
  return SettingsMarks{LowText.get(), MediumText.get(), HighText.get(), UltraText.get(), Tilt.get(),
                       Arrows.get(),  Steering.get(),   SoundOn.get(),  SoundOff.get()};
}

// Refreshes sound, quality and controls in one go; on_start uses it to show the stored settings
// before a button is pressed.
void GameplayUIManager::CheckSettings() {
  CheckSound();
  CheckQuality();
  CheckControls();
}

void GameplayUIManager::CheckSound() { check_sound(Runtime::current(), marks()); }
void GameplayUIManager::CheckQuality() {
  check_quality(Runtime::current(), marks());
  // The pause screen opens over a running game: its labels say whether the level in
  // force is adapted as it opens.
  show_adaptation(Runtime::current(), marks());
}
void GameplayUIManager::CheckControls() { check_controls(Runtime::current(), marks()); }

// The quality buttons differ only in the enumerator they pass, and so do the controls buttons
// below. The work is in the shared press functions, which get the runtime and the marks on each
// call.
void GameplayUIManager::Low() { press_quality(Runtime::current(), marks(), QualityButton::Low); }
void GameplayUIManager::Medium() { press_quality(Runtime::current(), marks(), QualityButton::Medium); }
void GameplayUIManager::High() { press_quality(Runtime::current(), marks(), QualityButton::High); }
void GameplayUIManager::Ultra() { press_quality(Runtime::current(), marks(), QualityButton::Ultra); }

void GameplayUIManager::TiltControls() { press_controls(Runtime::current(), marks(), ControlsButton::Tilt); }
void GameplayUIManager::ArrowsControls() { press_controls(Runtime::current(), marks(), ControlsButton::Arrows); }
void GameplayUIManager::SteeringControls() { press_controls(Runtime::current(), marks(), ControlsButton::Steering); }

void GameplayUIManager::PauseSound() {
  // PauseSound and ResumeSound differ in the third argument alone. The fourth is false in both, in
  // keeping with the rule above that these buttons leave the listener to Resume.
  press_sound(Runtime::current(), marks(), false, false);
  PauseAudio = true;
}

void GameplayUIManager::ResumeSound() {
  press_sound(Runtime::current(), marks(), true, false);
  // PauseAudio is the opposite of the flag passed to press_sound: true after PauseSound, false
  // after ResumeSound.
  PauseAudio = false;
}

}  // namespace tr
