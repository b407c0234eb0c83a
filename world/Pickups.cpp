/*
 * Turns the pickup table's text into checked entries and places an entry in the city's frame.
 * parse_pickups opens the JSON and has its rows read through read_entry; a failure leaves a
 * message and no table. The city's size is not known while parsing, so a caller compares the block
 * with it before place_pickup.
 */
#include "world/Pickups.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/ContentReader.h"

namespace tr {

namespace {

using nlohmann::json;

constexpr double kReach = 40.0;  // metres: more than half the pitch of any city we ship

// Returns nothing on success; otherwise the text starts at the member, ready to follow the row's
// prefix as in "pickups[4].kind: ...". After a refusal `out` may be partly filled.
std::optional<std::string> read_entry(const json& j, PickupEntry& out) {
  if (!j.is_object()) {
    return ": must be an object";
  }
  const auto name = j.find("name");
  // The order of the tests matters: the member must exist and be a string before get reads it,
  // since get throws on another type.
  if (name == j.end() || !name->is_string() || name->get<std::string>().empty() ||
      name->get<std::string>().size() > 64 || name->get<std::string>().find('/') != std::string::npos) {
    return ".name: must be a text of 1 to 64 characters without \"/\"";
  }
  out.name = name->get<std::string>();
  const auto kind = j.find("kind");
  if (kind == j.end() || !kind->is_string() ||
      std::find(std::begin(kPickupKinds), std::end(kPickupKinds), kind->get<std::string>()) == std::end(kPickupKinds)) {
    return ".kind: must be \"Cash\", \"Coin\", \"Cup\", \"Diamond\" or \"Gift\"";
  }
  out.kind = kind->get<std::string>();
  const auto block = j.find("block");
  // The bounds 0 to 64 keep the casts to int below exact; they do not prove that the city has such
  // a block.
  if (block == j.end() || !block->is_array() || block->size() != 2 || !(*block)[0].is_number_integer() ||
      !(*block)[1].is_number_integer() || (*block)[0].get<std::int64_t>() < 0 || (*block)[1].get<std::int64_t>() < 0 ||
      (*block)[0].get<std::int64_t>() > 64 || (*block)[1].get<std::int64_t>() > 64) {
    return ".block: must be [column, row], whole numbers from 0";
  }
  out.column = static_cast<int>((*block)[0].get<std::int64_t>());
  out.row = static_cast<int>((*block)[1].get<std::int64_t>());
  const auto offset = j.find("offset");
  // Each axis is tested alone: [40, -40] passes, [0, 41] is refused.
  if (offset == j.end() || !offset->is_array() || offset->size() != 2 || !(*offset)[0].is_number() ||
      !(*offset)[1].is_number() || std::abs((*offset)[0].get<double>()) > kReach ||
      std::abs((*offset)[1].get<double>()) > kReach) {
    return ".offset: must be [x, z], metres from the block's centre, at most 40 each way";
  }
  out.offset = Vec2((*offset)[0].get<float>(), (*offset)[1].get<float>());
  return std::nullopt;
}

}  // namespace

PickupTableResult parse_pickups(std::string_view text, std::string_view source) {
  PickupTableResult result;
  const std::optional<json> opened = open_content_table(text, source, 1, result.error);
  PickupTable table;
  // The name is the pickup's key in the profile: two pickups of one name would be
  // collected together.
  if (!opened || !read_named_rows(*opened, source, "pickups", "pickup", read_entry, table.pickups, result.error)) {
    return result;
  }
  result.table = std::move(table);
  return result;
}

Vec3 place_pickup(const CityLayout& city, const PickupEntry& pickup) {
  // The offset's second number runs along Z: [0, 34] moves the point 34 metres in Z from the
  // block's centre.
  return city.block_center(pickup.column, pickup.row) + Vec3(pickup.offset.x, 0.0F, pickup.offset.y);
}

}  // namespace tr
