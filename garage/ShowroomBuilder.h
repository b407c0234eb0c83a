#pragma once

#include <string>

#include "garage/VehicleSelection.h"
#include "platform/core/Reflection.h"
#include "world/VehicleCatalogue.h"

namespace tr {

// Fills the garage from the vehicle catalogue (content/vehicles/, format in
// world/VehicleCatalogue.h) when the scene is created: for each vehicle, in catalogue
// order, an inactive display object under `showroom` built from the vehicle's parts
// and wheels, and an inactive stats line under `statsParent` with its measured
// figures; `selection` gets them as Cars and Stats, with the catalogue's names,
// prices, earning-only marks and the four bar values. Place it before the selection,
// which shows vehicle 0 when it is enabled. A missing or bad catalogue leaves the
// selection as the scene set it (logged).
class ShowroomBuilder final : public ComponentOf<ShowroomBuilder> {
 public:
  static void describe(Describe<ShowroomBuilder>& d);

  std::string catalogueFile = "vehicles/catalogue.json";
  Ref<SceneObject> showroom;
  Ref<SceneObject> statsParent;
  Ref<VehicleSelection> selection;

  void on_creation() override;
};

// The stats line of a vehicle as the garage shows it.
[[nodiscard]] std::string stats_line(const VehicleBarFigures& figures);

}  // namespace tr
