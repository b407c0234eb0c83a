#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "world/CityLayout.h"

namespace tr {

// The city's side missions as their data file (content/missions/side_missions.json)
// describes them:
//
//   {
//     "format": 1,
//     "checkpoint_missions": [
//       { "start": {"road": [1, 0, "E"], "at": 0.5},    the start zone, across the road
//         "pose":  {"road": [2, 0, "E"], "at": 0.1},    the vehicle's start, on the right
//                                                       lane facing the road's way
//         "checkpoints": [ {"road": [3, 0, "N"], "at": 0.5}, ... ] },   gates, in order
//       ...
//     ],
//     "destruction_missions": [
//       { "start": {"road": [4, 1, "N"], "at": 0.5},    the start zone, across the road
//         "lot": [4, 1],                                 the block (column, row) of the
//                                                        arena: a car park or an empty lot
//         "entry": "S",                                  the lot's side the vehicle starts
//                                                        at, facing into the lot
//         "props": [                                     metres from the lot's centre, X east, Z north
//           {"kind": "crates", "at": [0, 4], "size": [4, 3, 2]},   columns, rows, layers
//           {"kind": "barrels", "at": [-8, 6], "count": 6},        a ring
//           {"kind": "cones", "from": [-10, -6], "to": [10, -6], "count": 8},
//           {"kind": "fence", "from": [-12, 12], "to": [12, 12], "layers": 2} ] }
//     ]
//   }
//
// A road spot names the road from junction (i, j) towards N, E, S or W, as far as the
// next junction, and where along its free part (0..1, between the junctions' crossings).
struct RoadSpot {
  int i = 0;
  int j = 0;
  char heading = 'N';
  float at = 0.5F;
};

struct CheckpointMissionEntry {
  RoadSpot start;
  RoadSpot pose;
  std::vector<RoadSpot> checkpoints;
};

enum class PropKind { Crates, Barrels, Cones, Fence };

struct PropGroup {
  PropKind kind = PropKind::Crates;
  Vec2 at{0.0F};
  Vec2 to{0.0F};    // cones and fence: the far end of the row
  int columns = 1;  // crates
  int rows = 1;     // crates
  int layers = 1;   // crates and fence
  int count = 1;    // barrels and cones
};

struct DestructionMissionEntry {
  RoadSpot start;
  int column = 0;
  int row = 0;
  char entry = 'S';
  std::vector<PropGroup> props;
};

struct SideMissionTable {
  std::vector<CheckpointMissionEntry> checkpoint;
  std::vector<DestructionMissionEntry> destruction;
};

struct SideMissionTableResult {
  std::optional<SideMissionTable> table;
  std::string error;  // names the entry and the member ("checkpoint_missions[2].pose.at: ...")
};

// Reads the table; anything missing, of the wrong type or out of range is refused
// with a message naming it, prefixed by `source`. It does not look at a city: a road
// that a city lacks is found by has_trash_bay_road (world/TrashLevels.h) when placed.
[[nodiscard]] SideMissionTableResult parse_side_missions(std::string_view text, std::string_view source);

// Sizes of the zones, full extents in the zone's frame (x across the road).
inline constexpr float kGateDepth = 4.0F;
inline constexpr float kGateHeight = 6.0F;
inline constexpr float kStartZoneDepth = 8.0F;
inline constexpr float kStartZoneHeight = 4.0F;

// A road spot in a city's own frame: the road's centre line there, the centre of the
// lane of the road's way, the way as a unit vector and as a yaw in degrees about +Y
// (0 facing +Z), and the road's width.
struct RoadPose {
  Vec3 centre{0.0F};
  Vec3 lane{0.0F};
  Vec3 direction{0.0F, 0.0F, 1.0F};
  float yaw = 0.0F;
  float width = 0.0F;
};
// `depth` is the zone's length along the road, kept clear of the crossings at both ends.
[[nodiscard]] RoadPose place_road_spot(const CityLayout& city, const RoadSpot& spot, float depth);

// One dynamic body of an arena, in the city's frame: its shape's full size, where its
// centre stands and its yaw.
struct ArenaBody {
  PropKind kind = PropKind::Crates;
  Vec3 centre{0.0F};
  Vec3 size{1.0F};
  float yaw = 0.0F;
  float mass = 1.0F;
};

struct Arena {
  Vec3 centre{0.0F};        // the lot's centre, on its surface
  float half_inner = 0.0F;  // half the side of the lot inside its pavement
  Vec3 start{0.0F};         // the vehicle's start, on the lot's surface
  float start_yaw = 0.0F;
  std::vector<ArenaBody> bodies;
};

inline constexpr float kLotSurface = 0.15F;  // a lot stands on its block's slab, this high over the road
inline constexpr Vec3 kCrateSize{1.1F, 1.1F, 1.1F};
inline constexpr Vec3 kBarrelSize{0.7F, 1.0F, 0.7F};
inline constexpr Vec3 kConeSize{0.45F, 0.75F, 0.45F};
inline constexpr Vec3 kFenceBoardSize{2.0F, 0.9F, 0.25F};

[[nodiscard]] Arena place_arena(const CityLayout& city, const DestructionMissionEntry& mission);

}  // namespace tr
