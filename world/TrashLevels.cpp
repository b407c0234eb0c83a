/*
 * Turns a JSON level table into bay entries, places an entry's bay beside a road of the city grid
 * and finds a driving route to it. The parser has no city to compare with, so whether an entry's
 * road lies on the grid is a separate question for has_trash_bay_road. place_trash_bay derives the
 * other positions from the bay's centre line and kerb side, and trash_bay_route leads over the
 * lane graph to the approach point and then to the bay's centre.
 */
#include "world/TrashLevels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <queue>

#include "platform/core/ContentReader.h"

namespace tr {

// Measured from the junction's centre: a road 12 wide gives 6 + 4.2 = 10.2.
float junction_clearance(const CityLayout& city) { return city.road_width * 0.5F + 4.2F; }

// Any letter other than N, S or E counts as west, so letters need checking first, as read_entry
// does.
Vec3 heading_vector(char heading) {
  switch (heading) {
    case 'N':
      return {0.0F, 0.0F, 1.0F};
    case 'S':
      return {0.0F, 0.0F, -1.0F};
    case 'E':
      return {1.0F, 0.0F, 0.0F};
    default:
      return {-1.0F, 0.0F, 0.0F};
  }
}

namespace {

using nlohmann::json;

std::string level_path(std::size_t n, const char* member) { return "levels[" + std::to_string(n) + "]." + member; }

// One level's entry; the first problem found is written to `error`.
bool read_entry(const json& item, std::size_t n, TrashBayEntry& entry, std::string& error) {
  auto fail = [&](const char* member, const std::string& what) {
    error = level_path(n, member) + ": " + what;
    return false;
  };
  if (!item.is_object()) {
    error = "levels[" + std::to_string(n) + "]: must be an object";
    return false;
  }
  const auto road = item.find("road");
  // The tests run left to right, so the elements are looked at only once the array is known to
  // hold three.
  if (road == item.end() || !road->is_array() || road->size() != 3 || !(*road)[0].is_number_integer() ||
      !(*road)[1].is_number_integer() || !(*road)[2].is_string()) {
    return fail("road", "must be [i, j, \"N\"|\"E\"|\"S\"|\"W\"]");
  }
  const auto i = (*road)[0].get<std::int64_t>();
  const auto j = (*road)[1].get<std::int64_t>();
  const std::string heading = (*road)[2].get<std::string>();
  // The range is checked on 64-bit values, before the casts to int could cut a large number down
  // to a valid one.
  if (i < 0 || j < 0 || i > 64 || j > 64 || heading.size() != 1 ||
      std::string("NESW").find(heading[0]) == std::string::npos) {
    return fail("road", "must be [i, j, \"N\"|\"E\"|\"S\"|\"W\"] with junction numbers from 0");
  }
  entry.i = static_cast<int>(i);
  entry.j = static_cast<int>(j);
  entry.heading = heading[0];
  const auto side = item.find("side");
  if (side == item.end() || !side->is_string() || (*side != "right" && *side != "left")) {
    return fail("side", "must be \"right\" or \"left\"");
  }
  entry.right = *side == "right";
  auto number = [&](const char* member, float& out, double lo, double hi, bool required) {
    const auto it = item.find(member);
    if (it == item.end()) {
      return !required || fail(member, "missing");
    }
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo || it->get<double>() > hi) {
      // std::to_string writes six decimals and four characters are kept, so a limit of 0.4 reads
      // "0.40".
      return fail(member, "must be a number from " + std::to_string(lo).substr(0, 4) + " to " +
                              std::to_string(hi).substr(0, 4));
    }
    out = it->get<float>();
    return true;
  };
  if (!number("at", entry.at, 0.0, 1.0, true) || !number("margin", entry.margin, 0.4, 3.0, true)) {
    return false;
  }
  // An absent optional member leaves the entry's default in place.
  if (const auto it = item.find("reversed"); it != item.end()) {
    if (!it->is_boolean()) {
      return fail("reversed", "must be true or false");
    }
    entry.reversed = it->get<bool>();
  }
  if (const auto it = item.find("parked"); it != item.end()) {
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 2) {
      return fail("parked", "must be 0, 1 or 2");
    }
    entry.parked = static_cast<int>(it->get<std::int64_t>());
  }
  return true;
}

}  // namespace

TrashLevelTableResult parse_trash_levels(std::string_view text, std::string_view source) {
  TrashLevelTableResult result;
  const std::string prefix = std::string(source) + ": ";
  std::optional<json> opened = open_content_table(text, source, 1, result.error);
  if (!opened) {
    return result;
  }
  const json& doc = *opened;
  const auto levels = doc.find("levels");
  if (levels == doc.end() || !levels->is_array() || levels->empty()) {
    result.error = prefix + "levels: must be a list of at least one level";
    return result;
  }
  TrashLevelTable table;
  for (std::size_t n = 0; n < levels->size(); ++n) {
    TrashBayEntry entry;
    std::string error;
    // One bad entry rejects the whole table, since the local table reaches the result only after
    // the loop. Entries count from 0: a bad margin in the third is reported under
    // levels[2].margin.
    if (!read_entry((*levels)[n], n, entry, error)) {
      result.error = prefix + error;
      return result;
    }
    table.levels.push_back(entry);
  }
  result.table = std::move(table);
  return result;
}

bool has_trash_bay_road(const CityLayout& city, int i, int j, char heading) {
  const Vec3 d = heading_vector(heading);
  // Junction numbers run from 0 to columns and rows inclusive, and both ends of the road must
  // exist. With 4 columns, i = 4 heading E would lead to 5 and is refused.
  const int ti = i + static_cast<int>(d.x);
  const int tj = j + static_cast<int>(d.z);
  return i >= 0 && j >= 0 && i <= city.columns && j <= city.rows && ti >= 0 && tj >= 0 && ti <= city.columns &&
         tj <= city.rows;
}

TrashBay place_trash_bay(const CityLayout& city, const TrashBayEntry& entry, const Vec3& truck_half) {
  TrashBay bay;
  const Vec3 along = heading_vector(entry.heading);
  // Right of the direction of travel, seen from above (X east, Z north).
  const Vec3 right(along.z, 0.0F, -along.x);
  // Heading N gives along (0, 0, 1) and right (1, 0, 0), so the right kerb is the eastern one.
  const Vec3 kerb_side = entry.right ? right : -right;
  const float clear = junction_clearance(city);
  const float free_length = city.pitch() - 2.0F * clear;
  const float half_length = truck_half.z + entry.margin + kBayLengthExtra;
  // The whole volume stays off the crossings, wherever `at` puts it.
  const float usable = std::max(0.0F, free_length - 2.0F * half_length);
  // With a pitch of 100, clear 10 and half_length 6, usable is 68: `at` 0 puts the centre 16 from
  // the junction, 0.5 at 50 and 1 at 84, where the volume ends at 90, just short of the far
  // crossing's clearance.
  const float from_junction = clear + half_length + usable * entry.at;
  // Puts the side of the truck kBayKerbGap away from the kerb.
  const float lateral = city.road_width * 0.5F - kBayKerbGap - truck_half.x;
  bay.centre = city.junction(entry.i, entry.j) + along * from_junction + kerb_side * lateral;
  // A bay on the left kerb is driven along against the traffic of its side.
  bay.road_direction = entry.right ? along : -along;
  const Vec3 facing = entry.reversed ? -bay.road_direction : bay.road_direction;
  // Yaw is 0 towards +Z and 90 towards +X, hence x as the first argument.
  bay.yaw = std::atan2(facing.x, facing.z) * 180.0F / 3.14159265F;
  bay.volume = Vec3(2.0F * (truck_half.x + entry.margin), kBayHeight, 2.0F * half_length);
  // The basket lies 1.6 beyond the parked truck's rear, so a reversed bay has it at the other end.
  bay.basket = bay.centre - facing * (truck_half.z + 1.6F) + kerb_side * 0.6F;
  // A distance between centres: half the volume, the gap, then half the car's length.
  const float car_offset = half_length + kParkedCarGap + kParkedCarHalfExtents.z;
  const Vec3 car_lateral = kerb_side * (city.road_width * 0.5F - kBayKerbGap - kParkedCarHalfExtents.x);
  const Vec3 car_base = city.junction(entry.i, entry.j) + along * from_junction + car_lateral;
  // A count of 2 passes this test and the next, giving the car in front first and the one behind
  // second.
  if (entry.parked >= 1) {
    bay.parked.push_back(car_base + facing * car_offset);
  }
  if (entry.parked >= 2) {
    // Behind the container too.
    bay.parked.push_back(car_base - facing * (car_offset + 2.4F));
  }
  const Vec3 lane = city.junction(entry.i, entry.j) + along * from_junction +
                    kerb_side * (static_cast<float>(city.lanes_per_direction) * city.lane_width * 0.5F);
  // Uses the road's direction, not the truck's facing, so a reversed bay is approached the same
  // way as a plain one.
  bay.approach = lane - bay.road_direction * 20.0F;
  return bay;
}

namespace {

// Drops the height, so directions and distances are compared on the ground plane.
Vec3 flat(const Vec3& v) { return {v.x, 0.0F, v.z}; }

// The direction a lane point leads in: towards its first successor.
Vec3 lane_direction(const CityPlan& plan, std::size_t k) {
  const CityWaypoint& w = plan.lanes[k];
  // A zero direction has a dot product of 0 with every heading, so a point without a successor
  // fails the test in nearest_lane_point.
  if (w.next.empty()) {
    return Vec3(0.0F);
  }
  const Vec3 d = flat(plan.lanes[static_cast<std::size_t>(w.next.front())].position - w.position);
  return glm::length(d) > 1e-4F ? glm::normalize(d) : Vec3(0.0F);
}

// The nearest lane point that leads roughly along `heading`, and, when `ahead` is set,
// lies in front of `at` along it.
std::optional<std::size_t> nearest_lane_point(const CityPlan& plan, const Vec3& at, const Vec3& heading, bool ahead) {
  std::optional<std::size_t> best;
  float best_distance = std::numeric_limits<float>::max();
  const Vec3 h = glm::length(flat(heading)) > 1e-4F ? glm::normalize(flat(heading)) : Vec3(0.0F);
  for (std::size_t k = 0; k < plan.lanes.size(); ++k) {
    const Vec3 offset = flat(plan.lanes[k].position - at);
    // Both directions have unit length, so 0.7 admits about 45 degrees to either side. The second
    // test keeps a route from starting beside or behind `at`.
    if (glm::dot(lane_direction(plan, k), h) < 0.7F || (ahead && glm::dot(offset, h) < 2.0F)) {
      continue;
    }
    const float d = glm::length(offset);
    if (d < best_distance) {
      best_distance = d;
      best = k;
    }
  }
  return best;
}

}  // namespace

// Gives `from`, the lane points in driving order, then `to`. The result is empty when either end
// has no fitting lane point or no path joins the two.
std::vector<Vec3> lane_route(const CityPlan& plan, const Vec3& from, const Vec3& heading, const Vec3& to,
                             const Vec3& arrive_heading) {
  const auto first = nearest_lane_point(plan, from, heading, true);
  // The last lane point is the one before `to`: seen from `to`, it lies behind.
  const auto last = nearest_lane_point(plan, to - flat(arrive_heading) * 4.0F, arrive_heading, false);
  if (!first || !last) {
    return {};
  }
  // Shortest path over the lane graph (Dijkstra; the graph is a few thousand points).
  const std::size_t n = plan.lanes.size();
  std::vector<float> cost(n, std::numeric_limits<float>::max());
  // n is not a valid index, so it marks a point with no predecessor.
  std::vector<std::size_t> came_from(n, n);
  using Entry = std::pair<float, std::size_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  cost[*first] = 0.0F;
  open.emplace(0.0F, *first);
  while (!open.empty()) {
    const auto [c, k] = open.top();
    open.pop();
    // A point whose cost drops is queued again and its old entry stays: queued at 50 and then at
    // 40, it is handled at 40 and the 50 is dropped here.
    if (c > cost[k]) {
      continue;
    }
    // Entries come out cheapest first and no step has a negative length, so the cost of the last
    // point is final now.
    if (k == *last) {
      break;
    }
    for (const int next : plan.lanes[k].next) {
      const auto m = static_cast<std::size_t>(next);
      // A negative successor turns into a very large unsigned number, so this one test covers both
      // ends of the range.
      if (m >= n) {
        continue;
      }
      const float step = c + glm::length(plan.lanes[m].position - plan.lanes[k].position);
      if (step < cost[m]) {
        cost[m] = step;
        came_from[m] = k;
        open.emplace(step, m);
      }
    }
  }
  if (cost[*last] == std::numeric_limits<float>::max()) {
    return {};
  }
  std::vector<Vec3> points;
  // The walk goes backwards from the last point, so `from` is added before the reversal and `to`
  // after it.
  for (std::size_t k = *last; k != n; k = came_from[k]) {
    points.push_back(plan.lanes[k].position);
    if (k == *first) {
      break;
    }
  }
  points.push_back(from);
  std::reverse(points.begin(), points.end());
  points.push_back(to);
  return points;
}

// Counts ground distance only: from (0, 0, 0) to (3, 5, 4) is 5. A route of fewer than two points
// has length 0.
float route_length(const std::vector<Vec3>& route) {
  float length = 0.0F;
  for (std::size_t k = 1; k < route.size(); ++k) {
    length += glm::length(flat(route[k] - route[k - 1]));
  }
  return length;
}

std::vector<Vec3> trash_bay_route(const CityPlan& plan, const Vec3& from, const Vec3& heading, const TrashBay& bay) {
  std::vector<Vec3> route = lane_route(plan, from, heading, bay.approach, bay.road_direction);
  // An empty route stays empty, so a caller can tell that there is no way instead of getting the
  // bay's centre alone.
  if (!route.empty()) {
    route.push_back(bay.centre);
  }
  return route;
}

}  // namespace tr
