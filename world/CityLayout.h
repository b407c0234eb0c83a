#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace tr {

// What a city block holds, by its character in the layout.
enum class BlockKind : char {
  Buildings = 'B',  // a ring of buildings round a courtyard
  Park = 'P',       // lawn, paths, trees, a pond and benches
  Parking = 'L',    // an open car park
  Empty = '.',      // a grass lot
};

// A city as its data file (content/cities/*.json) describes it. The city is a grid of
// square blocks with a road between every two neighbouring blocks and round the
// outside; the grid is centred on the origin, X east, Z north. Junction (i, j) is the
// crossing of the i-th north-south road (from the west, 0..columns) and the j-th
// east-west road (from the south, 0..rows).
//
//   {
//     "format": 1,
//     "name": "Eastfield",
//     "seed": 7,                       buildings, trees and spawns are drawn from it
//     "columns": 5, "rows": 4,         blocks
//     "block_size": 56,                side of a block in metres, pavement included
//     "road_width": 12, "lane_width": 3.5, "lanes_per_direction": 1,
//     "sidewalk_width": 3.5,
//     "speed_limit": 40,               km/h, every lane
//     "blocks": ["BBPBB", ...],        one row per string, northernmost first; one
//                                      character per block, westernmost first: B P L .
//     "buildings": { "min_height": 9, "max_height": 45, "floor_height": 3.2,
//                    "lots_per_side": 3, "colors": [[r, g, b], ...] },
//     "street_trees": 14, "street_lights": 28,   spacing along the pavements, 0: none
//     "traffic_cars": 10, "pedestrians": 24,
//     "start": { "position": [x, y, z], "heading": 0 },   player vehicle, heading in
//                                                          degrees from north (+Z) towards east
//     "route": [[0, 0], [3, 0], [3, 2], [0, 2]],   a closed loop of junctions driven by
//                                                  the benchmark's autopilot
//     "sun": { "rotation": [50, 30, 0], "color": [1, 0.96, 0.88], "intensity": 1.1 },
//     "sky": { "top": [...], "horizon": [...], "bottom": [...], "ambient": [...] }   optional
//   }
struct CityLayout {
  struct Buildings {
    float min_height = 9.0F;
    float max_height = 45.0F;
    float floor_height = 3.2F;
    int lots_per_side = 3;
    std::vector<Color> colors;
  };
  struct Sky {
    Color top{0.23F, 0.45F, 0.82F, 1.0F};
    Color horizon{0.74F, 0.84F, 0.94F, 1.0F};
    Color bottom{0.36F, 0.34F, 0.31F, 1.0F};
    Color ambient{0.42F, 0.44F, 0.5F, 1.0F};
  };
  struct Sun {
    Vec3 rotation{50.0F, 30.0F, 0.0F};  // euler degrees of the light's object
    Color color{1.0F, 0.96F, 0.88F, 1.0F};
    float intensity = 1.0F;
  };

  std::string name;
  std::uint32_t seed = 1;
  int columns = 0;
  int rows = 0;
  float block_size = 56.0F;
  float road_width = 12.0F;
  float lane_width = 3.5F;
  int lanes_per_direction = 1;
  float sidewalk_width = 3.5F;
  float speed_limit = 40.0F;
  std::vector<std::string> blocks;  // northernmost row first
  Buildings buildings;
  float street_trees = 14.0F;
  float street_lights = 28.0F;
  int traffic_cars = 10;
  int pedestrians = 24;
  Vec3 start_position{0.0F};
  float start_heading = 0.0F;
  std::vector<std::pair<int, int>> route;  // junctions (i, j)
  Sun sun;
  std::optional<Sky> sky;

  // Distance between neighbouring junctions.
  [[nodiscard]] float pitch() const { return block_size + road_width; }
  [[nodiscard]] Vec3 junction(int i, int j) const;
  // What the block in column c (from the west) and row r (from the south) holds.
  [[nodiscard]] BlockKind block(int c, int r) const;
  // Centre of that block.
  [[nodiscard]] Vec3 block_center(int c, int r) const;
  // Half the city's side along X and Z, to the outer edge of the outer roads.
  [[nodiscard]] Vec2 half_extent() const;
};

// Reads a city file's text. Anything missing, of the wrong type or out of range is
// refused with a message naming the field ("blocks[2]: 6 blocks, the city has 5
// columns"); `source` prefixes it (the file name).
struct CityLayoutResult {
  std::optional<CityLayout> layout;
  std::string error;
};
[[nodiscard]] CityLayoutResult parse_city_layout(std::string_view text, std::string_view source);

}  // namespace tr
