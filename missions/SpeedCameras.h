#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "missions/SideMissions.h"

namespace tr {

// The city's speed cameras as their data file (content/missions/speed_cameras.json)
// describes them:
//
//   {
//     "format": 1,
//     "cameras": [
//       { "name": "Camera1",                       unique: the camera's object name
//         "road": [0, 2, "E"], "at": 0.5,          where its zone stands across the road
//                                                  (a road spot, missions/SideMissions.h);
//                                                  it measures vehicles going that way
//         "speed": 60,                             km/h to reach or beat
//         "reward": 300 },                         cash for a pass that does
//       ...
//     ]
//   }
struct SpeedCameraEntry {
  std::string name;
  RoadSpot spot;
  std::int32_t speed = 0;
  std::int32_t reward = 0;
};

struct SpeedCameraTable {
  std::vector<SpeedCameraEntry> cameras;
};

struct SpeedCameraTableResult {
  std::optional<SpeedCameraTable> table;
  std::string error;  // names the entry and the member ("cameras[3].speed: ...")
};

// Reads the table; anything missing, of the wrong type or out of range, and a name
// used twice, is refused with a message naming it, prefixed by `source`.
[[nodiscard]] SpeedCameraTableResult parse_speed_cameras(std::string_view text, std::string_view source);

// The zone's full extents along the road and upwards (across: the road less a metre).
inline constexpr float kSpeedCameraDepth = 4.0F;
inline constexpr float kSpeedCameraHeight = 6.0F;
// How far out from the road's edge the camera's post stands, on the pavement.
inline constexpr float kSpeedCameraPostOffset = 2.2F;

struct SpeedCameraPlace {
  RoadPose pose;          // the zone's centre, the way it measures, the road's width
  Vec3 post{0.0F};        // the foot of the post, on the right of the way it measures
  float approach = 0.0F;  // metres of straight road leading to the zone's near side
};

[[nodiscard]] SpeedCameraPlace place_speed_camera(const CityLayout& city, const SpeedCameraEntry& camera);

}  // namespace tr
