/*
 * Rewards the player's contact with a pedestrian and starts its fall. It hands the objects to
 * CarController, pays the bonus and refreshes the HUD, and calls PlayDeath last; a missing HUD or
 * controller skips only its own steps.
 */
#include "world/RagdollConverter.h"

#include "gameplay/GameplayUIManager.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "world/CarController.h"

namespace tr {

void RagdollConverter::describe(Describe<RagdollConverter>& d) {
  d.name("RagdollConverter");
  d.field("Pedestrian", &RagdollConverter::Pedestrian);
  d.field("Ragdoll", &RagdollConverter::Ragdoll);
  d.field("col", &RagdollConverter::col);
}

void RagdollConverter::on_trigger_enter(Collider& other) {
  if (other.object().tag() != "Player") {
    return;
  }
  CarController* car = CarController::instance.get();
  if (car != nullptr) {
    // These must be set before PlayDeath, which takes no arguments and relies on what the
    // controller holds.
    car->ragDollPrefab = Ragdoll;
    car->Pedestrian = Pedestrian;
    car->col = object().get_component<Collider>();
  }
  GameplayUIManager* hud = GameplayUIManager::instance.get();
  if (hud != nullptr) {
    if (hud->ItemsFx && hud->Cash) {
      hud->ItemsFx->play_once(hud->Cash.get());
    }
    if (hud->CashCollectedAnim) {
      hud->CashCollectedAnim->set_active(true);
    }
  }
  (void)Runtime::current().store().add_int("TotalCash", kBonus);
  if (hud != nullptr) {
    hud->UpdateUI();
  }
  // Tested after the payout, so the bonus stands even when there is no controller to play the
  // death.
  if (car == nullptr) {
    report_error({"RagdollConverter", object().path()}, "the player's vehicle has no CarController; no fall");
    return;
  }
  car->PlayDeath();
}

}  // namespace tr
