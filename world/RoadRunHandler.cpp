/*
 * Runs one endless drive and keeps its score. Creation copies the selected vehicle template to the
 * start and gives the copy to the road; from then on each frame turns the vehicle's x into a
 * distance that never shrinks, raises the best with it and refreshes the texts. While driving, the
 * stored best trails the shown one by less than kStoreEvery metres; the back button and
 * destruction bring it level.
 */
#include "world/RoadRunHandler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gameplay/GameplayHandler.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "shell/LoadingManager.h"
#include "world/ArrowScript.h"
#include "world/ArrowScriptForTruck.h"
#include "world/Road.h"

namespace tr {

Instance<RoadRunHandler> RoadRunHandler::instance;

namespace {

// The best distance is written as it grows, every this many metres, and when the run
// ends; not every frame.
constexpr std::int32_t kStoreEvery = 25;

}  // namespace

void RoadRunHandler::describe(Describe<RoadRunHandler>& d) {
  d.name("RoadRunHandler");
  d.field("Cars", &RoadRunHandler::Cars);
  d.field("instantiatePoint", &RoadRunHandler::instantiatePoint);
  d.field("road", &RoadRunHandler::road);
  d.field("drivingCamera", &RoadRunHandler::drivingCamera);
  d.field("cameraRig", &RoadRunHandler::cameraRig);
  d.field("rigCamera", &RoadRunHandler::rigCamera);
  d.field("distanceText", &RoadRunHandler::distanceText);
  d.field("bestText", &RoadRunHandler::bestText);
  d.field("playerCar", &RoadRunHandler::playerCar);
  d.field("distance", &RoadRunHandler::distance);
  d.field("best", &RoadRunHandler::best);
  d.handler("CameraBtn", &RoadRunHandler::CameraBtn);
  d.handler("BackBtn", &RoadRunHandler::BackBtn);
}

void RoadRunHandler::on_creation() {
  instance = this;
  Runtime& runtime = Runtime::current();
  if (Cars.empty()) {
    runtime.fail("RoadRunHandler: no vehicle templates in Cars, so there is no vehicle to drive");
    return;
  }
  const std::int32_t stored = runtime.store().get_int("SelectedCar");
  const std::size_t index = vehicle_index_for(stored, Cars.size());
  SceneObject* prototype = Cars[index].get();
  if (prototype == nullptr) {
    runtime.fail("RoadRunHandler: vehicle template " + std::to_string(index) + " is missing");
    return;
  }
  // Without a start point the vehicle appears at the world origin, unrotated: the quaternion takes
  // w first, so (1, 0, 0, 0) is the identity.
  const Vec3 position = instantiatePoint ? instantiatePoint->position() : Vec3(0.0F);
  const Quat rotation = instantiatePoint ? instantiatePoint->rotation() : Quat(1, 0, 0, 0);
  playerCar = &runtime.copy_template(*prototype, position, rotation);
  // The road has no side missions and no bay to guide to: the vehicle's mission arrow
  // and its truck arrow stay off.
  for (ArrowScript* arrow : playerCar->get_components_in_children<ArrowScript>(true)) {
    arrow->object().set_active(false);
  }
  for (ArrowScriptForTruck* arrow : playerCar->get_components_in_children<ArrowScriptForTruck>(true)) {
    if (arrow->Arrow) {
      arrow->Arrow->set_active(false);
    }
  }
  // Distance counts from this x, so with a start at x = 40 a vehicle at x = 65 has driven 25 m.
  start_x_ = position.x;
  if (road) {
    road->car = playerCar;
  }
  // A negative stored value counts as 0.
  stored_best_ = std::max(0, runtime.store().get_int(kBestRoadDistanceKey));
  best = stored_best_;
  distance = 0.0F;
}

void RoadRunHandler::on_start() {
  if (rigCamera) {
    rigCamera->set_enabled(false);
  }
  show();
}

void RoadRunHandler::on_frame() {
  SceneObject* car = playerCar.get();
  // The vehicle may be gone while the handler lives on; distance and texts then keep their last
  // values.
  if (car == nullptr || car->destroyed()) {
    return;
  }
  // Driving back does not lower the distance, and driving towards negative x from the start leaves
  // it at 0.
  distance = std::max(distance, car->position().x - start_x_);
  const auto whole = static_cast<std::int32_t>(std::floor(distance));
  if (whole > best) {
    best = whole;
    // With 120 stored, reaching 121 to 144 m changes only the field and the text; 145 m is
    // written, and the next write comes at 170.
    if (best >= stored_best_ + kStoreEvery) {
      store_best();
    }
  }
  if (cameraRig) {
    cameraRig->set_position(car->position());
  }
  show();
}

void RoadRunHandler::show() {
  const auto whole = static_cast<std::int32_t>(std::floor(distance));
  // Both texts change only with the whole metre, so other frames build no strings. shown_ starts
  // at -1, which lets the first call write "0 m".
  if (whole == shown_) {
    return;
  }
  shown_ = whole;
  if (distanceText) {
    distanceText->text = std::to_string(whole) + " m";
  }
  if (bestText) {
    bestText->text = "Best: " + std::to_string(best) + " m";
  }
}

void RoadRunHandler::store_best() {
  // Skipping an already stored best means BackBtn followed by on_destruction writes it once.
  if (best > stored_best_) {
    Runtime::current().store().set_int(kBestRoadDistanceKey, best);
    stored_best_ = best;
  }
}

void RoadRunHandler::on_destruction() { store_best(); }

void RoadRunHandler::CameraBtn() {
  if (!rigCamera || !drivingCamera) {
    return;
  }
  // The driving camera gets the opposite of the rig camera's new state, so exactly one of them is
  // on afterwards, even if both were on before.
  const bool rig = !rigCamera->enabled();
  rigCamera->set_enabled(rig);
  drivingCamera->set_enabled(!rig);
}

void RoadRunHandler::BackBtn() {
  store_best();
  if (!LoadingManager::instance) {
    report_error("RoadRunHandler", "no loading manager in this scene; cannot open MainMenu");
    return;
  }
  LoadingManager::instance->LoadScene("MainMenu");
}

}  // namespace tr
