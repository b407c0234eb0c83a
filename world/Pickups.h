#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "world/CityLayout.h"

namespace tr {

// The city's pickups as their data file (content/world/pickups.json) describes them:
//
//   {
//     "format": 1,
//     "pickups": [
//       { "name": "CashHighStreet1",     unique among all pickups: its profile key
//         "kind": "Cash",                "Cash", "Coin", "Cup", "Diamond" or "Gift"
//         "block": [2, 0],               the block (column, row) it is measured from
//         "offset": [0, 34] },           metres from the block's centre, X east, Z north;
//                                        up to half the junction pitch, so the roads
//                                        round the block are in reach
//       ...
//     ]
//   }
struct PickupEntry {
  std::string name;
  std::string kind;
  int column = 0;
  int row = 0;
  Vec2 offset{0.0F};
};

struct PickupTable {
  std::vector<PickupEntry> pickups;
};

struct PickupTableResult {
  std::optional<PickupTable> table;
  std::string error;  // names the entry and the member ("pickups[4].kind: ...")
};

// The five kinds, in the order the pickups test for them.
inline constexpr std::string_view kPickupKinds[] = {"Cash", "Coin", "Cup", "Diamond", "Gift"};

// Reads the table; anything missing, of the wrong type or out of range, and a name
// used twice, is refused with a message naming it, prefixed by `source`. Blocks are
// checked against a city when placed.
[[nodiscard]] PickupTableResult parse_pickups(std::string_view text, std::string_view source);

// Where a pickup stands in the city's own frame, on the ground (y = 0).
[[nodiscard]] Vec3 place_pickup(const CityLayout& city, const PickupEntry& pickup);

}  // namespace tr
