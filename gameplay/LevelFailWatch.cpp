/*
 * Runs once a frame as a tilt timer: it compares the vehicle's up axis with a cosine limit, adds
 * up frame time while past it, and calls NewGamePlayUI when the sum is long enough.
 */
#include "gameplay/LevelFailWatch.h"

#include <cmath>
#include <numbers>

#include "gameplay/GameplayHandler.h"
#include "gameplay/NewGamePlayUI.h"
#include "platform/core/Runtime.h"
#include "platform/physics/RigidBody.h"

namespace tr {

void LevelFailWatch::describe(Describe<LevelFailWatch>& d) {
  d.name("LevelFailWatch");
  d.field("seconds", &LevelFailWatch::seconds);
  d.field("tiltDegrees", &LevelFailWatch::tiltDegrees);
}

void LevelFailWatch::on_frame() {
  SceneObject* car = GameplayHandler::instance ? GameplayHandler::instance->playerCar.get() : nullptr;
  const RigidBody* body = car != nullptr ? car->get_component<RigidBody>() : nullptr;
  // A missing vehicle also resets the timer.
  if (failed_ || body == nullptr || body->kinematic()) {
    tipped_for_ = 0.0F;
    return;
  }
  // At 70 degrees the limit is about 0.342; a smaller up().y means tipped further.
  const float limit = std::cos(tiltDegrees * std::numbers::pi_v<float> / 180.0F);
  if (car->up().y >= limit) {
    tipped_for_ = 0.0F;
    return;
  }
  tipped_for_ += static_cast<float>(Runtime::current().time().delta);
  if (tipped_for_ >= seconds && NewGamePlayUI::instance) {
    failed_ = true;
    NewGamePlayUI::instance->LevelFailedUI();
  }
}

}  // namespace tr
