/*
 * Creates the player's vehicle from the stored selection, switches the city's optional content off
 * and on around side missions, and finishes those missions. Each completion method silences the
 * car and starts a routine that waits one second, then stops time, pays the reward and shows the
 * complete panel. Time stays at scale 0 until the HUD sets it running again. The two components
 * reach each other through their static instances, so on_creation has to run before the HUD's
 * mission methods can work.
 */
#include "gameplay/GameplayHandler.h"

#include "gameplay/GameplayUIManager.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/RigidBody.h"
#include "world/AudioMixerForVehicle.h"

namespace tr {

Instance<GameplayHandler> GameplayHandler::instance;

namespace {

void set_active(Ref<SceneObject>& object, bool active) {
  if (object) {
    object->set_active(active);
  }
}

void pause_car_audio() {
  if (AudioMixerForVehicle::instance) {
    AudioMixerForVehicle::instance->PauseCarAudio();
  }
}

}  // namespace

void GameplayHandler::describe(Describe<GameplayHandler>& d) {
  d.name("GameplayHandler");
  d.field("Cars", &GameplayHandler::Cars);
  d.field("instantiatePoint", &GameplayHandler::instantiatePoint);
  d.field("playerCar", &GameplayHandler::playerCar);
  d.field("Traffic", &GameplayHandler::Traffic);
  d.field("Pedestrians", &GameplayHandler::Pedestrians);
  d.field("missionTriggersParent", &GameplayHandler::missionTriggersParent);
  d.field("speedCamerasParent", &GameplayHandler::speedCamerasParent);
  d.field("itemsParent", &GameplayHandler::itemsParent);
  d.field("DrivingCam", &GameplayHandler::DrivingCam);
  d.field("Arrow", &GameplayHandler::Arrow);
  d.field("CollectedCheckpoints", &GameplayHandler::CollectedCheckpoints);
  d.field("currentMissionIndex", &GameplayHandler::currentMissionIndex);
  d.field("InitialPosition", &GameplayHandler::InitialPosition);
  d.field("isMissionStarted", &GameplayHandler::isMissionStarted);
  d.handler("DisableEverything", &GameplayHandler::DisableEverything);
  d.handler("EnableEverything", &GameplayHandler::EnableEverything);
  d.handler("CheckPointMissionComplete", &GameplayHandler::CheckPointMissionComplete);
  d.handler("DestructionMissionComplete", &GameplayHandler::DestructionMissionComplete);
}

// With a count of 3, a stored 2 gives 2, while 3 and -1 both give 0. A count of 0 also gives 0,
// which is no valid index, so the caller has to rule out an empty list first.
std::size_t vehicle_index_for(std::int32_t stored, std::size_t count) {
  if (stored < 0 || static_cast<std::size_t>(stored) >= count) {
    return 0;
  }
  return static_cast<std::size_t>(stored);
}

void GameplayHandler::on_creation() {
  Runtime& runtime = Runtime::current();
  runtime.store().set_int("RateUs", 1);
  // Set before the checks that can return early, so the HUD still finds the handler when no
  // vehicle could be created.
  instance = this;
  CollectedCheckpoints = 0;

  const std::int32_t stored = runtime.store().get_int("SelectedCar");
  if (Cars.empty()) {
    runtime.fail("GameplayHandler: no vehicle templates in Cars, so there is no player vehicle to drive");
    return;
  }
  const std::size_t index = vehicle_index_for(stored, Cars.size());
  // Compared in 64 bits so that a negative stored value keeps its sign. A stored 7 with 3 vehicles
  // gives index 0 and is reported; the stored value itself is not corrected here.
  if (static_cast<std::int64_t>(index) != stored) {
    report_error("GameplayHandler", "stored SelectedCar ", stored, " is not a vehicle of the game (0..",
                 Cars.size() - 1, "); vehicle 0 is used");
  }
  SceneObject* prototype = Cars[index].get();
  if (prototype == nullptr) {
    runtime.fail("GameplayHandler: vehicle template " + std::to_string(index) +
                 " is missing, so there is no player vehicle to drive");
    return;
  }
  const Vec3 position = instantiatePoint ? instantiatePoint->position() : Vec3(0.0F);
  const Quat rotation = instantiatePoint ? instantiatePoint->rotation() : Quat(1, 0, 0, 0);
  playerCar = &runtime.copy_template(*prototype, position, rotation);
}

void GameplayHandler::DisableEverything() {
  set_active(missionTriggersParent, false);
  set_active(speedCamerasParent, false);
  set_active(itemsParent, false);
  // The HUD's Pause reads this flag to offer leaving the mission instead of going back to the
  // garage. Traffic and Pedestrians are not switched here; the HUD does that itself for
  // destruction missions.
  isMissionStarted = true;
}

void GameplayHandler::EnableEverything() {
  set_active(missionTriggersParent, true);
  set_active(speedCamerasParent, true);
  set_active(itemsParent, true);
  isMissionStarted = false;
}

void GameplayHandler::set_player_kinematic(bool kinematic) {
  if (!playerCar) {
    return;
  }
  if (auto* body = playerCar->get_component<RigidBody>()) {
    body->set_kinematic(kinematic);
  }
}

void GameplayHandler::pay_and_show_complete() {
  Runtime& runtime = Runtime::current();
  runtime.set_time_scale(0.0);
  // Paid before UpdateUI, which reads the store again, so a TotalCash of 5000 shows as 6000 on the
  // complete panel's HUD.
  runtime.store().add_int("TotalCash", 1000);
  if (GameplayUIManager* hud = GameplayUIManager::instance.get()) {
    hud->UpdateUI();
    if (hud->missionCompletePanel) {
      hud->missionCompletePanel->set_active(true);
    }
  }
}

void GameplayHandler::CheckPointMissionComplete() {
  pause_car_audio();
  start_routine(checkpointdelay());
}

Routine GameplayHandler::checkpointdelay() {
  co_await wait_seconds(1.0);
  pay_and_show_complete();
}

void GameplayHandler::DestructionMissionComplete() {
  if (GameplayUIManager* hud = GameplayUIManager::instance.get(); hud != nullptr && hud->DestructionTimer) {
    hud->DestructionTimer->set_active(false);
  }
  pause_car_audio();
  // Holds the vehicle still through the one-second wait; destructiondelay releases it.
  set_player_kinematic(true);
  start_routine(destructiondelay());
}

Routine GameplayHandler::destructiondelay() {
  co_await wait_seconds(1.0);
  pay_and_show_complete();
  set_active(playerCar, true);
  // pay_and_show_complete has already stopped time, so the released vehicle does not move until
  // the time scale is raised again.
  set_player_kinematic(false);
  pause_car_audio();
}

}  // namespace tr
