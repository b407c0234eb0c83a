#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/MeshRenderer.h"
#include "world/CityLayout.h"

namespace tr {

// The pictures some city materials carry, drawn by the builder.
enum class CityTexture {
  None,
  CentreLine,    // a dashed yellow line along a road
  CentreDouble,  // two solid yellow lines
  LaneLine,      // a dashed white line between lanes of one direction
  Crosswalk,     // zebra stripes across a road
  ParkingBays,   // white bay lines of a car park
  Windows,       // a building's face: rows of windows, one row a floor
  Barrier,       // red and white diagonal stripes of the guard rail round the city
};

struct CityMaterial {
  std::string name;
  Color color;
  CityTexture texture = CityTexture::None;
  int floors = 0;  // rows of windows (Windows only)
};

// Box: a solid box on the default layer. Post: a thin upright cylinder (a tree trunk or
// a lamp post) on the street props' layer, which the chase camera looks past.
// Ground: the ground's plane.
enum class CityCollider { None, Box, Post, Ground };

// One primitive of the city: where it stands, its shape and material, and the static
// collider it gets.
struct CityPiece {
  std::string group;  // the child object of the city that holds it ("Roads", "Block 2 3")
  std::string name;
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  int material = 0;
  Vec3 position{0.0F};
  float yaw = 0.0F;  // degrees about Y
  Vec3 scale{1.0F};
  CityCollider collider = CityCollider::None;
  bool cast_shadows = true;
};

// A point of the traffic or pedestrian network; `next` indexes the same list.
struct CityWaypoint {
  Vec3 position{0.0F};
  std::vector<int> next;
};

struct CitySpawn {
  int waypoint = 0;  // the waypoint the newcomer heads for first
  Vec3 position{0.0F};
  float yaw = 0.0F;
};

// Everything a city layout turns into, before any scene object exists: its
// materials, primitives and walls, the lanes (right-hand traffic) with their
// junction turns, the pavement loops, where traffic and pedestrians start, the
// benchmark's route and the player's start. The same layout always gives the same plan.
struct CityPlan {
  std::vector<CityMaterial> materials;
  std::vector<CityPiece> pieces;
  // Invisible walls (layer 13) round the city, just outside the outer roads' edge; a
  // striped guard rail (pieces of the "Edge" group, no colliders of their own) shows
  // where they stand.
  std::vector<CityPiece> boundaries;
  std::vector<CityWaypoint> lanes;
  std::vector<CityWaypoint> walks;
  std::vector<CitySpawn> cars;
  std::vector<CitySpawn> people;
  std::vector<Vec3> route;  // corners of the autopilot's loop, on the lane's centre line
  Vec3 start_position{0.0F};
  float start_heading = 0.0F;
  float speed_limit = 40.0F;
  float lane_width = 3.5F;
  Vec2 half_extent{0.0F};  // half the city's side along X and Z, to the outer road edges
};

[[nodiscard]] CityPlan plan_city(const CityLayout& layout);

// The materials every city has, by index into CityPlan::materials; building
// materials follow them.
enum CityMaterialIndex : int {
  kAsphalt = 0,
  kPavement,
  kGrass,
  kLawn,
  kPath,
  kWater,
  kTrunk,
  kLeaves,
  kLeavesDark,
  kPole,
  kLamp,
  kRoof,
  kRoofUnit,
  kBench,
  kWhitePaint,
  kCentreLine,
  kCentreDouble,
  kLaneLine,
  kCrosswalk,
  kParkingBays,
  kBarrier,
  kFirstBuildingMaterial,
};

}  // namespace tr
