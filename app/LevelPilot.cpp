/*
 * Steers the player's vehicle to the current level's bay by planning a lane route once and then
 * handing each frame to an autopilot.
 */
#include "app/LevelPilot.h"

#include "gameplay/GameplayHandler.h"
#include "gameplay/NewGamePlayUI.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "world/TrashLevelsBuilder.h"
#include "world/TrashTruckMissions.h"

namespace tr {

namespace {

// Slow enough to take the junctions' corners and stop in the bay.
constexpr float kCruiseKmh = 30.0F;

}  // namespace

bool LevelPilot::level_complete() {
  // Without a gameplay UI or its panel the answer is simply false, so this can be polled before
  // the scene exists.
  const NewGamePlayUI* ui = NewGamePlayUI::instance.get();
  return ui != nullptr && ui->LevelCompletePanel && ui->LevelCompletePanel->active_in_hierarchy();
}

void LevelPilot::drive(Runtime& runtime, double seconds) {
  SceneObject* car = GameplayHandler::instance ? GameplayHandler::instance->playerCar.get() : nullptr;
  if (car == nullptr || !TrashLevelsBuilder::instance) {
    return;
  }
  // Planning happens at most once per pilot: success sets pilot_, failure sets no_route_, so the
  // error is reported once and not every frame.
  if (pilot_ == nullptr && !no_route_) {
    const std::size_t count = TrashLevelsBuilder::instance->bays().size();
    const std::size_t level = level_index_for(runtime.store().get_int("SelectedLevel"), count);
    std::vector<Vec3> route = TrashLevelsBuilder::instance->route_to_bay(level, car->position(), car->forward());
    // A route needs two points to have a stretch to drive.
    if (route.size() < 2) {
      report_error("level pilot", "no way along the lanes into the bay of level ", level);
      no_route_ = true;
      return;
    }
    // Logged before the move below, which empties route.
    log_info("level pilot: driving level " + std::to_string(level) + ", " + std::to_string(route.size()) + " points, " +
             std::to_string(static_cast<int>(route_length(route))) + " m");
    pilot_ = std::make_unique<Autopilot>(std::move(route), kCruiseKmh, false);
    level_ = level;
  }
  if (pilot_ != nullptr) {
    pilot_->drive(runtime.input(), *car, seconds);
  }
}

}  // namespace tr
