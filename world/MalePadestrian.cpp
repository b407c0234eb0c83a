/*
 * Hands the men's voice and its own `speed` to the shared shout trigger, so both kinds of
 * pedestrian follow one rule.
 */
#include "world/MalePadestrian.h"

#include "gameplay/GameplayUIManager.h"
#include "world/PedestrianSpeeds.h"

namespace tr {

void MalePadestrian::describe(Describe<MalePadestrian>& d) {
  d.name("MalePadestrian");
  d.field("speed", &MalePadestrian::speed);
}

void MalePadestrian::on_trigger_enter(Collider& other) {
  shout_when_passed_fast(object(), other, speed, &GameplayUIManager::PlayMaleSound);
}

}  // namespace tr
