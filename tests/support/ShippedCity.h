#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/TextFile.h"
#include "platform/vehicle/VehicleController.h"
#include "world/CityPlan.h"
#include "world/TrashLevels.h"

namespace tr::test {

// The game's city and trash-level table as shipped, with the plan the city makes and
// the stock truck's half extents the bays are sized for: what the content tables'
// tests check their entries against.
struct ShippedCity {
  CityLayout city;
  CityPlan plan;
  TrashLevelTable levels;
  Vec3 truck{0.0F};
};

// Reads and plans them; nullopt with the reason when a file cannot be used.
[[nodiscard]] inline std::optional<ShippedCity> load_shipped_city(const std::filesystem::path& content,
                                                                  std::string& error) {
  const auto city_text = read_text_file(content / "cities" / "eastfield.json");
  const CityLayoutResult city = city_text ? parse_city_layout(*city_text, "eastfield.json") : CityLayoutResult{};
  if (!city.layout) {
    error = city_text ? city.error : "cannot read cities/eastfield.json";
    return std::nullopt;
  }
  const auto levels_text = read_text_file(content / "levels" / "trash_levels.json");
  const TrashLevelTableResult levels =
      levels_text ? parse_trash_levels(*levels_text, "trash_levels.json") : TrashLevelTableResult{};
  if (!levels.table) {
    error = levels_text ? levels.error : "cannot read levels/trash_levels.json";
    return std::nullopt;
  }
  ShippedCity shipped{*city.layout, plan_city(*city.layout), *levels.table,
                      description_for(VehicleKind::Truck).chassis_half_extents};
  return shipped;
}

}  // namespace tr::test
