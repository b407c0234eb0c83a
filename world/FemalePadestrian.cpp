/*
 * Passes this pedestrian, its `speed` field and the women's voice to the shared trigger function,
 * which decides whether a shout is due.
 */
#include "world/FemalePadestrian.h"

#include "gameplay/GameplayUIManager.h"
#include "world/PedestrianSpeeds.h"

namespace tr {

void FemalePadestrian::describe(Describe<FemalePadestrian>& d) {
  d.name("FemalePadestrian");
  d.field("speed", &FemalePadestrian::speed);
}

void FemalePadestrian::on_trigger_enter(Collider& other) {
  shout_when_passed_fast(object(), other, speed, &GameplayUIManager::PlayFemaleSound);
}

}  // namespace tr
