/*
 * Advances the running checkpoint mission when the player drives into a zone. The zone holds no
 * position of its own: it raises the counter in CheckPointMissionScript::instance and compares the
 * result with the length of that mission's chain. That comparison decides between showing the next
 * zone and ending the run. The mission must therefore be set up before a zone is entered, while
 * the HUD and the gameplay handler are optional and skipped when absent.
 */
#include "missions/CheckpointTrigger.h"

#include <string>

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "missions/CheckPointMissionScript.h"
#include "missions/MissionStartTrigger.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "world/ArrowScript.h"

namespace tr {

void CheckpointTrigger::describe(Describe<CheckpointTrigger>& d) {
  d.name("CheckpointTrigger");
  d.field("SpriteAnimator", &CheckpointTrigger::SpriteAnimator);
  d.handler("EnableSpriteAnimator", &CheckpointTrigger::EnableSpriteAnimator);
}

void CheckpointTrigger::EnableSpriteAnimator() {
  if (SpriteAnimator) {
    SpriteAnimator->set_enabled(true);
  }
}

void CheckpointTrigger::on_trigger_enter(Collider& other) {
  if (!is_player_collider(other)) {
    return;
  }
  CheckPointMissionScript* mission = CheckPointMissionScript::instance.get();
  if (mission == nullptr) {
    report_error({"CheckpointTrigger", object().path()}, "no checkpoint mission is set up; the zone is ignored");
    return;
  }
  GameplayHandler* handler = GameplayHandler::instance.get();
  GameplayUIManager* hud = GameplayUIManager::instance.get();
  // The counter holds the zones reached, so once raised it is also the index of the next zone.
  // With three zones, the first entry gives 1 and shows Checkpoints[1]; the third gives 3, equal
  // to the size, and ends the mission.
  mission->currentCheckpoint += 1;
  if (handler != nullptr) {
    handler->CollectedCheckpoints += 1;
  }
  const std::int32_t k = mission->currentCheckpoint;
  const auto n = static_cast<std::int32_t>(mission->Checkpoints.size());
  auto chime = [hud] {
    if (hud != nullptr && hud->ItemsFx && hud->Cash) {
      hud->ItemsFx->play_once(hud->Cash.get());
    }
  };
  if (k < n) {
    SceneObject* next = mission->Checkpoints[static_cast<std::size_t>(k)].get();
    if (next != nullptr) {
      next->set_active(true);
    }
    // Assigned even when the entry is null, so the arrow doesn't keep aiming at the zone just
    // reached.
    if (ArrowScript::instance) {
      ArrowScript::instance->target = next;
    }
    chime();
    if (hud != nullptr && hud->CurrentCheckPoint && hud->TotalCheckPoints) {
      hud->CurrentCheckPoint->text = std::to_string(k);
      hud->TotalCheckPoints->text = std::to_string(n);
    }
  } else if (k == n) {
    if (handler != nullptr && handler->Arrow) {
      handler->Arrow->set_active(false);
    }
    if (hud != nullptr && hud->DrivingControls) {
      hud->DrivingControls->set_active(false);
    }
    chime();
    if (handler != nullptr) {
      handler->CheckPointMissionComplete();
    }
    if (hud != nullptr && hud->CheckPointsCounter) {
      hud->CheckPointsCounter->set_active(false);
    }
  } else {
    // Reached past the end of the chain (a zone left active by hand): nothing more.
    return;
  }
  object().set_active(false);
}

}  // namespace tr
