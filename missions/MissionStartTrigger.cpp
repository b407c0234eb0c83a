/*
 * Offers a checkpoint mission while the player is in its zone, and defines the player test the
 * other mission zones share. The panel follows entry and exit, while the mission number is written
 * on entry only.
 */
#include "missions/MissionStartTrigger.h"

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "platform/physics/Collider.h"

namespace tr {

// An exact match on the tag of the collider's object; a body tagged otherwise is ignored by every
// mission zone.
bool is_player_collider(const Collider& collider) { return collider.object().tag() == "Player"; }

void MissionStartTrigger::describe(Describe<MissionStartTrigger>& d) {
  d.name("MissionStartTrigger");
  d.field("MissionIndex", &MissionStartTrigger::MissionIndex);
}

void MissionStartTrigger::on_trigger_enter(Collider& other) {
  if (!is_player_collider(other)) {
    return;
  }
  if (GameplayUIManager* hud = GameplayUIManager::instance.get(); hud != nullptr && hud->MissionStartPanel) {
    hud->MissionStartPanel->set_active(true);
  }
  if (GameplayHandler* handler = GameplayHandler::instance.get()) {
    handler->currentMissionIndex = MissionIndex;
  }
}

void MissionStartTrigger::on_trigger_exit(Collider& other) {
  if (!is_player_collider(other)) {
    return;
  }
  if (GameplayUIManager* hud = GameplayUIManager::instance.get(); hud != nullptr && hud->MissionStartPanel) {
    hud->MissionStartPanel->set_active(false);
  }
}

}  // namespace tr
