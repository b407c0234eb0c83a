/*
 * Measures the player's vehicle as it enters a camera's zone and takes one of three ways: a paid
 * pass, a failed pass or nothing. on_trigger_enter reads the speed once and decides from it, and
 * flash serves both measured outcomes. The HUD is optional throughout, so the reward is still
 * stored when there is none.
 */
#include "missions/SpeedCameraTrigger.h"

#include <string>

#include "gameplay/GameplayUIManager.h"
#include "missions/MissionStartTrigger.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "world/DashboardSpeed.h"

namespace tr {

void SpeedCameraTrigger::describe(Describe<SpeedCameraTrigger>& d) {
  d.name("SpeedCameraTrigger");
  d.field("Parent", &SpeedCameraTrigger::Parent);
  d.field("reward", &SpeedCameraTrigger::reward);
  d.field("MaxSpeed", &SpeedCameraTrigger::MaxSpeed);
  d.field("speed", &SpeedCameraTrigger::speed);
}

void SpeedCameraTrigger::flash() {
  GameplayUIManager* hud = GameplayUIManager::instance.get();
  if (hud == nullptr) {
    return;
  }
  if (hud->flashScreen) {
    hud->flashScreen->set_active(true);
  }
  if (hud->flashAudio) {
    hud->flashAudio->play();
  }
}

void SpeedCameraTrigger::on_trigger_enter(Collider& other) {
  if (!is_player_collider(other)) {
    return;
  }
  speed = dashboard_speed();
  GameplayUIManager* hud = GameplayUIManager::instance.get();
  // Tested before the kMeasuredFrom floor, so a camera with MaxSpeed 30 pays at 35 even though 35
  // is below 40.
  if (speed >= MaxSpeed) {
    flash();
    if (hud != nullptr && hud->SpeedCamRewardText) {
      hud->SpeedCamRewardText->text = "+" + std::to_string(reward);
    }
    if (hud != nullptr) {
      hud->ShowSpeedCamAnim();
    }
    (void)Runtime::current().store().add_int("TotalCash", reward);
    // Refreshed after the reward is stored, so the HUD can show the new total.
    if (hud != nullptr) {
      hud->UpdateUI();
    }
    if (Parent) {
      Parent->set_active(false);
    }
    return;
  }
  if (speed < kMeasuredFrom) {
    return;
  }
  flash();
  if (hud == nullptr) {
    return;
  }
  if (hud->SpeedCamCurrentSpeedText) {
    hud->SpeedCamCurrentSpeedText->text = std::to_string(speed) + " KM/h";
  }
  if (hud->SpeedCamRequiredSpeedText) {
    hud->SpeedCamRequiredSpeedText->text = std::to_string(MaxSpeed) + " KM/h";
  }
  if (hud->SpeedCamFailedAnim) {
    hud->SpeedCamFailedAnim->set_active(true);
  }
}

}  // namespace tr
