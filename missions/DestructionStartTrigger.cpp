/*
 * Offers a destruction mission through the HUD panel while the player's vehicle is in the zone.
 * Entering also stores the mission number in the gameplay handler, and both callbacks filter
 * bodies with is_player_collider, shared with the other mission zones.
 */
#include "missions/DestructionStartTrigger.h"

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "missions/MissionStartTrigger.h"
#include "platform/physics/Collider.h"

namespace tr {

Instance<DestructionStartTrigger> DestructionStartTrigger::instance;

void DestructionStartTrigger::describe(Describe<DestructionStartTrigger>& d) {
  d.name("DestructionStartTrigger");
  d.field("missionIndex", &DestructionStartTrigger::missionIndex);
  d.handler("DisableThisObject", &DestructionStartTrigger::DisableThisObject);
}

void DestructionStartTrigger::DisableThisObject() { object().set_active(false); }

void DestructionStartTrigger::on_trigger_enter(Collider& other) {
  if (!is_player_collider(other)) {
    return;
  }
  // Recorded before the handler and HUD are looked up, so the zone is known even when either is
  // absent. A later entry into another zone replaces it.
  instance = this;
  if (GameplayHandler* handler = GameplayHandler::instance.get()) {
    handler->currentMissionIndex = missionIndex;
  }
  if (GameplayUIManager* hud = GameplayUIManager::instance.get(); hud != nullptr && hud->DestructionMissionStartPanel) {
    hud->DestructionMissionStartPanel->set_active(true);
  }
}

void DestructionStartTrigger::on_trigger_exit(Collider& other) {
  if (!is_player_collider(other)) {
    return;
  }
  if (GameplayUIManager* hud = GameplayUIManager::instance.get(); hud != nullptr && hud->DestructionMissionStartPanel) {
    hud->DestructionMissionStartPanel->set_active(false);
  }
}

}  // namespace tr
