#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "world/CityLayout.h"
#include "world/CityPlan.h"

namespace tr {

// The trash levels' bays as their data file (content/levels/trash_levels.json)
// describes them, one entry per level in level order:
//
//   {
//     "format": 1,
//     "levels": [
//       { "road": [1, 0, "N"],    the road from junction (i, j) towards N, E, S or W,
//                                 as far as the next junction
//         "side": "right",        the kerb to the right or left of that direction
//         "at": 0.5,              where along the free part of the road (0..1, between
//                                 the junctions' crossings)
//         "margin": 1.6,          metres of volume on each side of the truck (>= 0.4)
//         "reversed": false,      the bay faces against the road's direction (backed in)
//         "parked": 0 },          parked cars at the kerb: 1 ahead, 2 ahead and behind
//       ...
//     ]
//   }
struct TrashBayEntry {
  int i = 0;
  int j = 0;
  char heading = 'N';
  bool right = true;
  float at = 0.5F;
  float margin = 1.0F;
  bool reversed = false;
  int parked = 0;
};

struct TrashLevelTable {
  std::vector<TrashBayEntry> levels;
};

struct TrashLevelTableResult {
  std::optional<TrashLevelTable> table;
  std::string error;  // names the level and the member ("levels[12].side: ...")
};

[[nodiscard]] TrashLevelTableResult parse_trash_levels(std::string_view text, std::string_view source);

// A bay placed in a city, for a truck of the given half extents (x: half width, z:
// half length). Yaw is in degrees about +Y, 0 facing +Z: the way a truck parked in
// the bay faces.
struct TrashBay {
  Vec3 centre{0.0F};  // on the ground
  float yaw = 0.0F;
  Vec3 volume{0.0F};          // full size of the trigger volume, in the bay's frame
  Vec3 basket{0.0F};          // where the container stands: behind the truck's rear
  std::vector<Vec3> parked;   // parked cars' centres, facing the bay's way
  Vec3 road_direction{0.0F};  // unit direction of travel on the bay's side
  Vec3 approach{0.0F};        // a point on the bay's lane 20 m before it
};

inline constexpr float kBayKerbGap = 0.25F;     // between the truck's side and the kerb
inline constexpr float kBayLengthExtra = 1.0F;  // more margin fore and aft than at the sides
inline constexpr float kBayHeight = 4.0F;
inline constexpr float kParkedCarGap = 1.2F;  // between the bay's volume and a parked car
inline constexpr Vec3 kParkedCarHalfExtents{0.95F, 0.75F, 2.3F};

// The unit direction of a heading letter N, E, S or W (X east, Z north).
[[nodiscard]] Vec3 heading_vector(char heading);
// Distance from a junction's centre to where its crossings and stop lines end.
[[nodiscard]] float junction_clearance(const CityLayout& city);

// Whether a road goes from junction (i, j) towards `heading` in that city.
[[nodiscard]] bool has_trash_bay_road(const CityLayout& city, int i, int j, char heading);
[[nodiscard]] TrashBay place_trash_bay(const CityLayout& city, const TrashBayEntry& entry, const Vec3& truck_half);

// A drive along the city's lanes, from a vehicle at `from` facing `heading` to a lane
// point near `to` met while travelling along `arrive_heading`: the lane points to pass
// through, shortest first, with `from` in front and `to` at the end. Empty when no
// lane leads there.
[[nodiscard]] std::vector<Vec3> lane_route(const CityPlan& plan, const Vec3& from, const Vec3& heading, const Vec3& to,
                                           const Vec3& arrive_heading);
// The length of such a route along its points (0 for an empty one).
[[nodiscard]] float route_length(const std::vector<Vec3>& route);
// The drive from the start pose into a bay: its lanes to the bay's approach, then the
// bay's centre.
[[nodiscard]] std::vector<Vec3> trash_bay_route(const CityPlan& plan, const Vec3& from, const Vec3& heading,
                                                const TrashBay& bay);

}  // namespace tr
