#pragma once

#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "world/VehicleCatalogue.h"

namespace tr {

class GameplayHandler;
class RoadRunHandler;

// Turns the vehicle catalogue (content/vehicles/, format in world/VehicleCatalogue.h)
// into drivable templates when its scene is created: for each vehicle, in catalogue
// order, a copy of `baseTemplate` (the chassis' body, controller, sounds, lights and
// guidance arrow) named after the vehicle, with the vehicle's tuning, collider, parts
// and wheels; they become `gameplay`'s Cars, so Cars[SelectedCar] is the vehicle the
// garage sold. Place it before the gameplay handler, which creates the player's
// vehicle at its own creation. A missing or bad catalogue leaves Cars as the scene set
// it (logged).
class VehicleCatalogueBuilder final : public ComponentOf<VehicleCatalogueBuilder> {
 public:
  static void describe(Describe<VehicleCatalogueBuilder>& d);

  std::string catalogueFile = "vehicles/catalogue.json";
  Ref<SceneObject> baseTemplate;
  Ref<GameplayHandler> gameplay;
  // The endless road's handler, which takes the same list.
  Ref<RoadRunHandler> roadRun;

  void on_creation() override;
};

// A drivable template for `vehicle` from `base`, detached (for Scene::add_template).
[[nodiscard]] std::shared_ptr<SceneObject> build_vehicle_template(const SceneObject& base,
                                                                  const CatalogueVehicle& vehicle);

}  // namespace tr
