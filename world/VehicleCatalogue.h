#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/VehicleModel.h"
#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/VehicleController.h"

namespace tr {

class SceneObject;

// One primitive of a vehicle's look, in the vehicle's space (origin on the ground
// below its middle, +Z forward); parts may hold parts (the garbage truck's arm).
struct VehiclePart {
  std::string name;
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  std::string material;  // an asset name: "TruckBody" paints with the body colour
  Vec3 position{0.0F};
  Vec3 rotation{0.0F};  // euler degrees
  Vec3 scale{1.0F};
  std::vector<VehiclePart> children;
};

// What the garage's four bars show, measured on a flat road by
// measure_vehicle (world/VehicleFigures.h) and kept in the catalogue; a test measures
// them again from the tuning and compares.
struct VehicleBarFigures {
  float top_speed_kmh = 0.0F;
  float zero_to_sixty_s = 0.0F;
  float turning_radius_m = 0.0F;  // at 30 km/h, full lock
  float lateral_grip_g = 0.0F;    // the most sideways acceleration held on a circle
};

// The four bars of one vehicle, each 0..1 over the catalogue: the best vehicle on a
// figure fills its bar, the others in proportion (for times and radii, smaller is
// better, so the bar is best / own).
struct VehicleStatBars {
  float speed = 0.0F;
  float acceleration = 0.0F;
  float handling = 0.0F;
  float grip = 0.0F;
};

struct CatalogueVehicle {
  std::string id;    // the template's and display object's name
  std::string name;  // as the garage shows it
  std::int32_t price = 0;
  // Bought only with the rewarded-video balance (`Earning`), never with cash.
  bool earning_only = false;
  VehicleDescription tuning;
  VehicleKind base = VehicleKind::Truck;  // the kit's stock vehicle the tuning starts from
  float wheel_width = 0.45F;
  Vec3 head_light{0.85F, 1.25F, 4.45F};  // the left one; the right one mirrors it
  Vec3 beacon{0.0F, 3.15F, 3.3F};
  float arrow_height = 5.1F;
  std::vector<VehiclePart> parts;
  VehicleBarFigures figures;
};

// The game's vehicles as content/vehicles/catalogue.json lists them, vehicle 0 first
// (the free garbage truck). Format:
//
//   { "format": 1,
//     "vehicles": [ {
//       "id": "GarbageTruck", "name": "Garbage Truck", "price": 0,
//       "earning_only": false,                           optional
//       "tuning": {                                      the vehicle kit's values
//         "base": "truck" | "car",                       stock description to start from
//         "mass": 8000,                                  kg; the springs, dampers, standstill
//                                                        hold and brakes scale with it
//         "chassis": { "half_extents": [..], "center": [..], "center_of_mass": [..] },
//         "engine": { "max_torque", "max_power", "top_speed_kmh", "final_drive",
//                     "idle_rpm", "redline_rpm", "upshift_rpm", "downshift_rpm",
//                     "gear_ratios": [..] },
//         "brake_force", "steer_angle_deg", "high_speed_steer_angle_deg",
//         "drag_area", "anti_roll_stiffness",
//         "wheels": { "radius", "track", "front_z", "rear_z", "mount_height",
//                     "friction", "width", "drive": "rear" | "front" | "all" } },
//       "lights": { "head": [x, y, z], "beacon": [x, y, z], "arrow_height": 5.1 },
//       "parts": [ { "name", "shape": "box" | "cylinder" | "sphere" | "wedge",
//                    "material", "position", "rotation", "scale", "parts": [..] } ],
//       "figures": { "top_speed_kmh", "zero_to_sixty_s", "turning_radius_m",
//                    "lateral_grip_g" } } ] }
struct VehicleCatalogue {
  std::vector<CatalogueVehicle> vehicles;
};

struct VehicleCatalogueResult {
  std::optional<VehicleCatalogue> catalogue;
  std::string error;  // the first fault, with where it is
};
[[nodiscard]] VehicleCatalogueResult parse_vehicle_catalogue(std::string_view text, std::string_view source);

// Reads content/<path>; a missing or bad file is logged and gives no catalogue.
[[nodiscard]] std::optional<VehicleCatalogue> load_vehicle_catalogue(const std::string& path);

[[nodiscard]] std::vector<VehicleStatBars> stat_bars(const VehicleCatalogue& catalogue);

// Adds the vehicle's parts and its four wheels (WheelFL, WheelFR, WheelRL, WheelRR,
// each a tyre, a hub and a cross of spokes that shows it turning, at the tuning's
// wheel centres at rest) under `root`; returns the wheel objects in that order (the
// controller turns, steers and lifts them with the wheels of its model). Unknown
// materials are logged and drawn plain.
//
// Every vehicle's parts include the lamps' lenses (IndicatorL/R, TailLampL/R); the
// head lamps themselves are the base template's HeadLightL/R objects, placed at
// "lights"."head" facing +Z, with the kit's Light on them: where a head light's
// beam or glow attaches.
std::vector<SceneObject*> add_vehicle_look(SceneObject& root, const CatalogueVehicle& vehicle);

}  // namespace tr
