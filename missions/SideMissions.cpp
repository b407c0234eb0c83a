/*
 * Turns the side-mission JSON into a checked table, and table entries into positions in a city.
 * parse_side_missions walks the two lists with a Reader, whose methods check values and leave a
 * message at the first problem; a single bad value refuses the whole table. place_road_spot and
 * place_arena take entries as parsed and do not check them again, so they lean on the ranges the
 * Reader enforces, such as at least two cones in a row. Lengths are metres, yaws are degrees about
 * +Y, and a Vec2 holds X and Z.
 */
#include "missions/SideMissions.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/ContentReader.h"
#include "world/TrashLevels.h"

namespace tr {

namespace {

using nlohmann::json;

// Reads one table entry; the first problem found is written to `error` as "where: what".
class Reader {
 public:
  explicit Reader(std::string& error) : error_(error) {}

  // Returns false so that a check can end in "return fail(...)" and callers can chain checks with
  // &&. The chain stops at the first false, so a later check does not overwrite the message.
  bool fail(const std::string& where, const std::string& what) {
    error_ = where + ": " + what;
    return false;
  }

  bool object(const json& j, const std::string& where) { return j.is_object() || fail(where, "must be an object"); }

  // Both bounds are themselves allowed. `out` is written only after the checks pass, so a refused
  // value leaves it as it was.
  bool number(const json& entry, const char* member, const std::string& where, float& out, double lo, double hi) {
    const auto it = entry.find(member);
    const std::string at = where + "." + member;
    if (it == entry.end()) {
      return fail(at, "missing");
    }
    if (!it->is_number() || it->get<double>() < lo || it->get<double>() > hi) {
      return fail(at, "must be a number from " + trimmed(lo) + " to " + trimmed(hi));
    }
    out = it->get<float>();
    return true;
  }

  bool integer(const json& entry, const char* member, const std::string& where, int& out, int lo, int hi) {
    const auto it = entry.find(member);
    const std::string at = where + "." + member;
    if (it == entry.end()) {
      return fail(at, "missing");
    }
    // A number written as 4.0 is a float to the JSON library and is refused here. The range is
    // checked in 64 bits, before the cast, so a large value cannot wrap into an accepted int.
    if (!it->is_number_integer() || it->get<std::int64_t>() < lo || it->get<std::int64_t>() > hi) {
      return fail(at, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    out = static_cast<int>(it->get<std::int64_t>());
    return true;
  }

  bool point(const json& entry, const char* member, const std::string& where, Vec2& out) {
    const auto it = entry.find(member);
    const std::string at = where + "." + member;
    // The tests run from left to right: type and size are known before the elements are read, so a
    // malformed entry gives the message below and not an exception from get(). Each coordinate may
    // lie from -100 to 100.
    if (it == entry.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
        std::abs((*it)[0].get<double>()) > 100.0 || std::abs((*it)[1].get<double>()) > 100.0) {
      return fail(at, "must be [x, z], metres from the lot's centre");
    }
    out = Vec2((*it)[0].get<float>(), (*it)[1].get<float>());
    return true;
  }

  bool heading(const json& j, const std::string& where, char& out) {
    // Exactly one upper-case letter passes: "n" and "NE" are both refused.
    if (!j.is_string() || j.get<std::string>().size() != 1 ||
        std::string("NESW").find(j.get<std::string>()[0]) == std::string::npos) {
      return fail(where, "must be \"N\", \"E\", \"S\" or \"W\"");
    }
    out = j.get<std::string>()[0];
    return true;
  }

  bool spot(const json& entry, const char* member, const std::string& where, RoadSpot& out) {
    const auto it = entry.find(member);
    if (it == entry.end()) {
      return fail(where + "." + member, "missing");
    }
    return spot_value(*it, where + "." + member, out);
  }

  // Takes the value itself, because the elements of a checkpoints list have no member name to look
  // up. spot() finds a named member and hands it over to this method.
  bool spot_value(const json& j, const std::string& at, RoadSpot& out) {
    if (!object(j, at)) {
      return false;
    }
    const auto road = j.find("road");
    if (road == j.end() || !road->is_array() || road->size() != 3 || !(*road)[0].is_number_integer() ||
        !(*road)[1].is_number_integer() || (*road)[0].get<std::int64_t>() < 0 || (*road)[1].get<std::int64_t>() < 0 ||
        (*road)[0].get<std::int64_t>() > 64 || (*road)[1].get<std::int64_t>() > 64) {
      return fail(at + ".road", "must be [i, j, \"N\"|\"E\"|\"S\"|\"W\"] with junction numbers from 0");
    }
    out.i = static_cast<int>((*road)[0].get<std::int64_t>());
    out.j = static_cast<int>((*road)[1].get<std::int64_t>());
    return heading((*road)[2], at + ".road", out.heading) && number(j, "at", at, out.at, 0.0, 1.0);
  }

  // Sets only the members that the kind uses; the others keep PropGroup's defaults. On failure
  // `out` may be half filled, which does no harm because parse_side_missions then drops the whole
  // table.
  bool prop(const json& j, const std::string& where, PropGroup& out) {
    if (!object(j, where)) {
      return false;
    }
    const auto kind = j.find("kind");
    const std::string kind_name = kind != j.end() && kind->is_string() ? kind->get<std::string>() : "";
    if (kind_name == "crates") {
      out.kind = PropKind::Crates;
      const auto size = j.find("size");
      if (size == j.end() || !size->is_array() || size->size() != 3) {
        return fail(where + ".size", "must be [columns, rows, layers]");
      }
      // The three numbers get names in a temporary object so that integer() can check them and
      // name the bad one: a 9 in first place is reported under ".size.columns" as not being from 1
      // to 8.
      const json counts = {{"columns", (*size)[0]}, {"rows", (*size)[1]}, {"layers", (*size)[2]}};
      return point(j, "at", where, out.at) && integer(counts, "columns", where + ".size", out.columns, 1, 8) &&
             integer(counts, "rows", where + ".size", out.rows, 1, 8) &&
             integer(counts, "layers", where + ".size", out.layers, 1, 4);
    }
    if (kind_name == "barrels") {
      out.kind = PropKind::Barrels;
      return point(j, "at", where, out.at) && integer(j, "count", where, out.count, 1, 16);
    }
    if (kind_name == "cones" || kind_name == "fence") {
      out.kind = kind_name == "cones" ? PropKind::Cones : PropKind::Fence;
      if (!point(j, "from", where, out.at) || !point(j, "to", where, out.to)) {
        return false;
      }
      // A line of no length has no direction, and add_props takes the fence's yaw from that
      // direction. Exactly 1 m is accepted.
      if (glm::distance(out.at, out.to) < 1.0F) {
        return fail(where + ".to", "must be at least a metre from \"from\"");
      }
      return out.kind == PropKind::Cones ? integer(j, "count", where, out.count, 2, 24)
                                         : integer(j, "layers", where, out.layers, 1, 4);
    }
    return fail(where + ".kind", "must be \"crates\", \"barrels\", \"cones\" or \"fence\"");
  }

 private:
  // std::to_string writes six decimals, so 1.0 starts as "1.000000". Dropping the zeros leaves
  // "1.", and then the point goes too, giving "1"; 0.5 stays "0.5".
  static std::string trimmed(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') {
      s.pop_back();
    }
    return s;
  }
  std::string& error_;
};

}  // namespace

// The table is built in a local and moved into the result after the last check, so result.table is
// set only when the whole text was accepted. Both lists must be present, but either may be empty.
SideMissionTableResult parse_side_missions(std::string_view text, std::string_view source) {
  SideMissionTableResult result;
  const std::string prefix = std::string(source) + ": ";
  std::optional<json> opened = open_content_table(text, source, 1, result.error);
  if (!opened) {
    return result;
  }
  const json& doc = *opened;
  // The Reader keeps a reference to this string, so it is declared first and outlives `read`.
  // After a failed check its text goes into the result with the source's name in front.
  std::string error;
  Reader read(error);
  SideMissionTable table;
  const auto checkpoint = doc.find("checkpoint_missions");
  const auto destruction = doc.find("destruction_missions");
  if (checkpoint == doc.end() || !checkpoint->is_array()) {
    result.error = prefix + "checkpoint_missions: must be a list";
    return result;
  }
  if (destruction == doc.end() || !destruction->is_array()) {
    result.error = prefix + "destruction_missions: must be a list";
    return result;
  }
  for (std::size_t n = 0; n < checkpoint->size(); ++n) {
    const json& entry = (*checkpoint)[n];
    const std::string where = "checkpoint_missions[" + std::to_string(n) + "]";
    CheckpointMissionEntry mission;
    if (!read.object(entry, where) || !read.spot(entry, "start", where, mission.start) ||
        !read.spot(entry, "pose", where, mission.pose)) {
      result.error = prefix + error;
      return result;
    }
    const auto gates = entry.find("checkpoints");
    if (gates == entry.end() || !gates->is_array() || gates->empty()) {
      result.error = prefix + where + ".checkpoints: must be a list of at least one checkpoint";
      return result;
    }
    for (std::size_t k = 0; k < gates->size(); ++k) {
      RoadSpot gate;
      if (!read.spot_value((*gates)[k], where + ".checkpoints[" + std::to_string(k) + "]", gate)) {
        result.error = prefix + error;
        return result;
      }
      mission.checkpoints.push_back(gate);
    }
    table.checkpoint.push_back(std::move(mission));
  }
  for (std::size_t n = 0; n < destruction->size(); ++n) {
    const json& entry = (*destruction)[n];
    const std::string where = "destruction_missions[" + std::to_string(n) + "]";
    DestructionMissionEntry mission;
    if (!read.object(entry, where) || !read.spot(entry, "start", where, mission.start)) {
      result.error = prefix + error;
      return result;
    }
    const auto lot = entry.find("lot");
    if (lot == entry.end() || !lot->is_array() || lot->size() != 2 || !(*lot)[0].is_number_integer() ||
        !(*lot)[1].is_number_integer() || (*lot)[0].get<std::int64_t>() < 0 || (*lot)[1].get<std::int64_t>() < 0 ||
        (*lot)[0].get<std::int64_t>() > 64 || (*lot)[1].get<std::int64_t>() > 64) {
      result.error = prefix + where + ".lot: must be [column, row] of a block, from 0";
      return result;
    }
    mission.column = static_cast<int>((*lot)[0].get<std::int64_t>());
    mission.row = static_cast<int>((*lot)[1].get<std::int64_t>());
    const auto entry_side = entry.find("entry");
    if (entry_side == entry.end() || !read.heading(*entry_side, where + ".entry", mission.entry)) {
      // A missing member needs its own text, because heading() was not called and `error` says
      // nothing about it.
      result.error = prefix + (entry_side == entry.end() ? where + ".entry: missing" : error);
      return result;
    }
    const auto props = entry.find("props");
    if (props == entry.end() || !props->is_array() || props->empty()) {
      result.error = prefix + where + ".props: must be a list of at least one prop group";
      return result;
    }
    for (std::size_t k = 0; k < props->size(); ++k) {
      PropGroup prop;
      if (!read.prop((*props)[k], where + ".props[" + std::to_string(k) + "]", prop)) {
        result.error = prefix + error;
        return result;
      }
      mission.props.push_back(prop);
    }
    table.destruction.push_back(std::move(mission));
  }
  result.table = std::move(table);
  return result;
}

// `at` moves the zone's middle over the stretch where the whole zone stays between the crossings.
// With a pitch of 60, a clearance of 10 and a depth of 4, 36 m are usable: at 0 the middle is 12 m
// from the junction, at 0.5 it is 30 m, and at 1 it is 48 m, with the far edge at 50 m, where the
// next clearance begins.
RoadPose place_road_spot(const CityLayout& city, const RoadSpot& spot, float depth) {
  RoadPose pose;
  pose.direction = heading_vector(spot.heading);
  // The direction after a quarter turn to the right: (0, 0, 1) gives (1, 0, 0).
  const Vec3 right(pose.direction.z, 0.0F, -pose.direction.x);
  const float clear = junction_clearance(city);
  // A road too short for the zone gives 0 and not a negative length; `at` then has no effect.
  const float usable = std::max(0.0F, city.pitch() - 2.0F * clear - depth);
  const float along = clear + depth * 0.5F + usable * spot.at;
  pose.centre = city.junction(spot.i, spot.j) + pose.direction * along;
  // Half the width of all lanes going this way: one lane of 3 m gives 1.5 m, its middle, while two
  // give 3 m, the line between them.
  pose.lane = pose.centre + right * (static_cast<float>(city.lanes_per_direction) * city.lane_width * 0.5F);
  pose.yaw = std::atan2(pose.direction.x, pose.direction.z) * 180.0F / 3.14159265F;
  pose.width = city.road_width;
  return pose;
}

namespace {

// The Vec2's y is the world's Z, so (0, 1) gives 0 and (1, 0) gives 90, as in RoadPose.
float yaw_of(const Vec2& d) { return std::atan2(d.x, d.y) * 180.0F / 3.14159265F; }

// The bodies of one prop group, centres relative to the lot's centre on its surface.
void add_props(const PropGroup& prop, std::vector<ArenaBody>& out) {
  // `y` is the height of the body's underside; half the body's height is added because a body is
  // placed by its centre.
  auto body = [&](PropKind kind, const Vec2& at, float y, const Vec3& size, float yaw, float mass) {
    out.push_back({kind, Vec3(at.x, y + size.y * 0.5F, at.y), size, yaw, mass});
  };
  switch (prop.kind) {
    case PropKind::Crates: {
      // A block of crates with a small gap between neighbours, so the stack stands
      // still until it is hit.
      const float pitch = kCrateSize.x + 0.04F;
      // Columns and rows are centred on prop.at: four columns stand at -1.71, -0.57, 0.57 and 1.71
      // m from it. The second layer's underside is at 1.11 m, a centimetre above the top of the
      // first.
      for (int layer = 0; layer < prop.layers; ++layer) {
        for (int r = 0; r < prop.rows; ++r) {
          for (int c = 0; c < prop.columns; ++c) {
            const Vec2 at =
                prop.at + Vec2((static_cast<float>(c) - static_cast<float>(prop.columns - 1) * 0.5F) * pitch,
                               (static_cast<float>(r) - static_cast<float>(prop.rows - 1) * 0.5F) * pitch);
            body(PropKind::Crates, at, static_cast<float>(layer) * (kCrateSize.y + 0.01F), kCrateSize, 0.0F, 40.0F);
          }
        }
      }
      break;
    }
    case PropKind::Barrels: {
      // Far enough apart that the upright boxes of neighbours never touch, at any angle.
      const float radius = std::max(1.2F, static_cast<float>(prop.count) * 1.1F / 6.2832F);
      for (int k = 0; k < prop.count; ++k) {
        const float a = 6.2832F * static_cast<float>(k) / static_cast<float>(prop.count);
        body(PropKind::Barrels, prop.at + radius * Vec2(std::cos(a), std::sin(a)), 0.0F, kBarrelSize, 0.0F, 60.0F);
      }
      break;
    }
    case PropKind::Cones: {
      for (int k = 0; k < prop.count; ++k) {
        // The first cone stands on `at` and the last on `to`. The parser's minimum of two cones
        // keeps the divisor above zero. Eight cones over 20 m stand 2.86 m apart.
        const float t = static_cast<float>(k) / static_cast<float>(prop.count - 1);
        body(PropKind::Cones, glm::mix(prop.at, prop.to, t), 0.0F, kConeSize, 0.0F, 4.0F);
      }
      break;
    }
    case PropKind::Fence: {
      // Boards end to end along the line, one course on another.
      const float length = glm::distance(prop.at, prop.to);
      // Rounding down keeps the boards from overlapping: a 24 m line holds 11, about 2.18 m from
      // centre to centre with gaps of 0.18 m. A line shorter than 2.05 m still gets one board,
      // which may reach past its ends.
      const int boards = std::max(1, static_cast<int>(std::floor(length / (kFenceBoardSize.x + 0.05F))));
      const float yaw = yaw_of(prop.to - prop.at) + 90.0F;  // the board's length along the line
      for (int layer = 0; layer < prop.layers; ++layer) {
        for (int k = 0; k < boards; ++k) {
          // The added half puts each board's centre in the middle of its own share of the line, so
          // the row does not overhang one end.
          const float t = (static_cast<float>(k) + 0.5F) / static_cast<float>(boards);
          body(PropKind::Fence, glm::mix(prop.at, prop.to, t), static_cast<float>(layer) * (kFenceBoardSize.y + 0.01F),
               kFenceBoardSize, yaw, 25.0F);
        }
      }
      break;
    }
  }
}

}  // namespace

Arena place_arena(const CityLayout& city, const DestructionMissionEntry& mission) {
  Arena arena;
  arena.centre = city.block_center(mission.column, mission.row) + Vec3(0.0F, kLotSurface, 0.0F);
  // A 50 m block with a 4 m pavement gives 21 m here, and the vehicle then starts 15 m from the
  // centre.
  arena.half_inner = city.block_size * 0.5F - city.sidewalk_width;
  // The vehicle starts just inside the entry side, facing the lot's centre.
  const Vec3 side = heading_vector(mission.entry);
  arena.start = arena.centre + side * (arena.half_inner - 6.0F);
  const Vec3 facing = -side;
  arena.start_yaw = std::atan2(facing.x, facing.z) * 180.0F / 3.14159265F;
  for (const PropGroup& prop : mission.props) {
    add_props(prop, arena.bodies);
  }
  // add_props works from the lot's centre, so the bodies are moved into the city's frame once,
  // after all groups are in the list.
  for (ArenaBody& b : arena.bodies) {
    b.centre += arena.centre;
  }
  return arena;
}

}  // namespace tr
