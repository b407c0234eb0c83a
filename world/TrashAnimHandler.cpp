#include "world/TrashAnimHandler.h"

#include <cmath>

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "world/ArrowScriptForTruck.h"

namespace tr {

Instance<TrashAnimHandler> TrashAnimHandler::instance;

void TrashAnimHandler::describe(Describe<TrashAnimHandler>& d) {
  d.name("TrashAnimHandler");
  d.field("TrashCabin", &TrashAnimHandler::TrashCabin);
  d.field("TrashAnim", &TrashAnimHandler::TrashAnim);
  d.field("AnimCam", &TrashAnimHandler::AnimCam);
  d.handler("PlayAllTrashAnim", &TrashAnimHandler::PlayAllTrashAnim);
}

void TrashAnimHandler::on_start() { instance = this; }

// The rig is built round a truck standing at its origin and facing its +Z, so the
// cut-scene plays wherever and however the truck parked; the truck's own arm gives way
// to the rig's animated one.
void TrashAnimHandler::stage_at_player() {
  SceneObject* car = GameplayHandler::instance ? GameplayHandler::instance->playerCar.get() : nullptr;
  if (car == nullptr || !TrashAnim) {
    return;
  }
  Vec3 ahead = car->forward();
  ahead.y = 0.0F;
  const float yaw = glm::length(ahead) > 1e-3F ? std::atan2(ahead.x, ahead.z) : 0.0F;
  SceneObject& rig = TrashAnim->object();
  rig.set_position(car->position());
  rig.set_rotation(glm::angleAxis(yaw, Vec3(0.0F, 1.0F, 0.0F)));
  if (SceneObject* arm = car->find_child("Arm")) {
    arm->set_active(false);
  }
}

void TrashAnimHandler::PlayAllTrashAnim() {
  Runtime& runtime = Runtime::current();
  if (GameplayUIManager* hud = GameplayUIManager::instance.get()) {
    // The HUD splits the on-screen driving controls in two (steering and pedals, then
    // horn and handbrake); the cut-scene has no use for either.
    for (const Ref<SceneObject>& controls : {hud->MobileControls, hud->DrivingControls}) {
      if (controls) {
        controls->set_active(false);
      }
    }
  }
  if (GameplayHandler::instance && GameplayHandler::instance->DrivingCam) {
    if (Camera* camera = GameplayHandler::instance->DrivingCam->get_component<Camera>()) {
      camera->set_enabled(false);
    }
  }
  stage_at_player();
  if (AnimCam) {
    AnimCam->set_active(true);
  }
  if (TrashCabin) {
    TrashCabin->set_active(true);
  }
  if (TrashAnim) {
    TrashAnim->set_enabled(true);
  }
  if (ArrowScriptForTruck::instance && ArrowScriptForTruck::instance->Arrow) {
    ArrowScriptForTruck::instance->Arrow->set_active(false);
  }
  KeyValueStore& store = runtime.store();
  const std::int32_t selected = store.get_int("SelectedLevel");
  const std::int32_t unlocked = store.get_int("UnlockedMission");
  if (selected == unlocked) {
    (void)store.add_int("UnlockedMission", 1);
  }
  (void)store.add_int("TotalCash", kLevelReward);
  // The HUD's cash counter shows the reward with the cut-scene, not at the next visit.
  if (GameplayUIManager::instance) {
    GameplayUIManager::instance->UpdateUI();
  }
}

}  // namespace tr
