/*
 * Checks the tag, then the speed, and only then moves the HUD's voice source and calls the given
 * shout.
 */
#include "world/PedestrianSpeeds.h"

#include "gameplay/GameplayUIManager.h"
#include "platform/physics/Collider.h"
#include "world/DashboardSpeed.h"

namespace tr {

void shout_when_passed_fast(const SceneObject& pedestrian, const Collider& other, std::int32_t& speed,
                            void (GameplayUIManager::*shout)()) {
  if (other.object().tag() != "Player") {
    return;
  }
  // Stored before the threshold test, so a pass at 49 is recorded yet silent, while one at 50 goes
  // on to the shout.
  speed = dashboard_speed();
  if (speed < kShoutSpeed) {
    return;
  }
  if (GameplayUIManager* hud = GameplayUIManager::instance.get()) {
    if (hud->StreetFx) {
      hud->StreetFx->object().set_position(pedestrian.position());
    }
    (hud->*shout)();
  }
}

}  // namespace tr
