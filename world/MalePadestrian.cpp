#include "world/MalePadestrian.h"

#include "gameplay/GameplayUIManager.h"
#include "platform/physics/Collider.h"
#include "world/DashboardSpeed.h"
#include "world/PedestrianSpeeds.h"

namespace tr {

void MalePadestrian::describe(Describe<MalePadestrian>& d) {
  d.name("MalePadestrian");
  d.field("speed", &MalePadestrian::speed);
}

void MalePadestrian::on_trigger_enter(Collider& other) {
  if (other.object().tag() != "Player") {
    return;
  }
  speed = dashboard_speed();
  if (speed < kShoutSpeed) {
    return;
  }
  if (GameplayUIManager* hud = GameplayUIManager::instance.get()) {
    if (hud->StreetFx) {
      hud->StreetFx->object().set_position(object().position());
    }
    hud->PlayMaleSound();
  }
}

}  // namespace tr
