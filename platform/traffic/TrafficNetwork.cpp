/*
 * Keeps a list of waypoint pointers and derives from their links numbered junctions that one car
 * at a time can hold. Adding or removing a waypoint only marks the junctions stale; the next
 * junction query rebuilds them, so a burst of changes costs one rebuild. Junction numbers are
 * positions in a vector and hold for one generation, so a car has to look its junction up again
 * once generation() changes. The waypoints are not owned here and must be removed before they are
 * destroyed.
 */
#include "platform/traffic/TrafficNetwork.h"

#include <algorithm>
#include <numeric>

#include "platform/core/SceneObject.h"
#include "platform/traffic/TrafficCar.h"
#include "platform/traffic/TrafficWaypoint.h"

namespace tr {

namespace {

// Junction points this many lane widths apart (or 10 m, whichever is more) still
// belong to one junction.
constexpr float kJoinLanes = 3.0F;
// The floor matters for narrow lanes: 3.5 m gives 10.5 m by the lane rule, but 3 m gives only 9 m,
// so 10 m applies.
constexpr float kJoinAtLeast = 10.0F;

}  // namespace

TrafficNetwork& TrafficNetwork::shared() {
  static TrafficNetwork network;
  return network;
}

void TrafficNetwork::add(TrafficWaypoint& waypoint) {
  if (std::find(waypoints_.begin(), waypoints_.end(), &waypoint) == waypoints_.end()) {
    waypoints_.push_back(&waypoint);
    dirty_ = true;
  }
}

void TrafficNetwork::remove(TrafficWaypoint& waypoint) {
  const auto it = std::find(waypoints_.begin(), waypoints_.end(), &waypoint);
  if (it != waypoints_.end()) {
    waypoints_.erase(it);
    dirty_ = true;
  }
}

void TrafficNetwork::rebuild() {
  dirty_ = false;
  ++generation_;
  junction_of_.clear();
  junctions_.clear();

  std::map<const TrafficWaypoint*, int> incoming;
  std::map<const TrafficWaypoint*, std::vector<TrafficWaypoint*>> outgoing;
  for (TrafficWaypoint* w : waypoints_) {
    outgoing[w] = w->next_waypoints();
    for (const TrafficWaypoint* n : outgoing[w]) {
      // Every listed link counts, so a waypoint naming the same successor twice becomes a fork and
      // makes that successor a merge.
      ++incoming[n];
    }
  }
  std::vector<TrafficWaypoint*> points;
  for (TrafficWaypoint* w : waypoints_) {
    if (outgoing[w].size() >= 2 || incoming[w] >= 2) {
      points.push_back(w);
    }
  }
  // Union of junction points near each other.
  std::vector<std::size_t> parent(points.size());
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  auto root = [&](std::size_t i) {
    while (parent[i] != i) {
      // Pointing each visited entry at its grandparent shortens the chain for later lookups.
      parent[i] = parent[parent[i]];
      i = parent[i];
    }
    return i;
  };
  std::vector<Vec3> positions;
  positions.reserve(points.size());
  for (const TrafficWaypoint* w : points) {
    positions.push_back(w->object().position());
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      const float join = std::max(kJoinAtLeast, kJoinLanes * std::max(points[i]->lane_width, points[j]->lane_width));
      // Joining is transitive: with a 10.5 m limit, three points in a row 8 m apart link 0 to 1
      // and 1 to 2, forming one junction although its ends are 16 m apart.
      if (glm::distance(positions[i], positions[j]) <= join) {
        parent[root(i)] = root(j);
      }
    }
  }
  std::map<std::size_t, int> index_of_root;
  std::vector<std::vector<std::size_t>> members;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::size_t r = root(i);
    // Roots are scattered point indices; each gets the next number when first met, so junction
    // numbers run from 0 without gaps and match the order of members and junctions_.
    auto [it, inserted] = index_of_root.emplace(r, static_cast<int>(members.size()));
    if (inserted) {
      members.emplace_back();
    }
    members[static_cast<std::size_t>(it->second)].push_back(i);
    junction_of_[points[i]] = it->second;
  }
  for (const auto& group : members) {
    Junction j;
    float lane = 0.0F;
    for (const std::size_t i : group) {
      j.center += positions[i];
      lane = std::max(lane, points[i]->lane_width);
    }
    j.center /= float(group.size());
    for (const std::size_t i : group) {
      j.radius = std::max(j.radius, glm::distance(j.center, positions[i]));
    }
    // For points at 0, 8 and 16 m on a line, the centre is 8, the farthest point is 8 m away and a
    // 3.5 m lane brings the radius to 11.5 m.
    j.radius += lane;
    junctions_.push_back(j);
  }
}

int TrafficNetwork::junction_of(const TrafficWaypoint* waypoint) {
  if (dirty_) {
    rebuild();
  }
  if (waypoint == nullptr) {
    return kNoJunction;
  }
  const auto it = junction_of_.find(waypoint);
  return it != junction_of_.end() ? it->second : kNoJunction;
}

std::size_t TrafficNetwork::junction_count() {
  if (dirty_) {
    rebuild();
  }
  return junctions_.size();
}

Vec3 TrafficNetwork::junction_center(int junction) {
  // The range test also does the rebuild, through junction_count(), so it has to come before
  // junctions_ is indexed.
  return junction >= 0 && std::size_t(junction) < junction_count() ? junctions_[std::size_t(junction)].center
                                                                   : Vec3(0.0F);
}

float TrafficNetwork::junction_radius(int junction) {
  return junction >= 0 && std::size_t(junction) < junction_count() ? junctions_[std::size_t(junction)].radius : 0.0F;
}

bool TrafficNetwork::claim(int junction, TrafficCar& car, bool take_over) {
  if (junction < 0 || std::size_t(junction) >= junction_count()) {
    return false;
  }
  Junction& j = junctions_[std::size_t(junction)];
  TrafficCar* holder = j.holder.get();
  // A holder that is inactive or disabled does not block the junction, and a car may claim again
  // what it already holds.
  if (!take_over && holder != nullptr && holder != &car && holder->active_and_enabled()) {
    return false;
  }
  j.holder = &car;
  return true;
}

void TrafficNetwork::release(int junction, const TrafficCar& car) {
  if (junction < 0 || std::size_t(junction) >= junction_count()) {
    return;
  }
  Junction& j = junctions_[std::size_t(junction)];
  // After a take-over the earlier holder may still call this; the check keeps it from dropping the
  // new holder's claim.
  if (j.holder.get() == &car) {
    j.holder = nullptr;
  }
}

TrafficCar* TrafficNetwork::holder(int junction) {
  if (junction < 0 || std::size_t(junction) >= junction_count()) {
    return nullptr;
  }
  TrafficCar* car = junctions_[std::size_t(junction)].holder.get();
  return car != nullptr && car->active_and_enabled() ? car : nullptr;
}

std::uint64_t TrafficNetwork::generation() {
  if (dirty_) {
    rebuild();
  }
  return generation_;
}

TrafficWaypoint* TrafficNetwork::nearest_ahead(const Vec3& position, const Vec3& heading) const {
  TrafficWaypoint* best = nullptr;
  TrafficWaypoint* best_any = nullptr;
  float best_distance = 0.0F;
  float best_any_distance = 0.0F;
  for (TrafficWaypoint* w : waypoints_) {
    const Vec3 to = w->object().position() - position;
    const float d = glm::length(to);
    if (best_any == nullptr || d < best_any_distance) {
      best_any = w;
      best_any_distance = d;
    }
    // A positive dot product means less than 90 degrees off the heading, whatever the heading's
    // length. A waypoint exactly at the position gives 0 and can only be the fallback.
    if (glm::dot(to, heading) > 0.0F && (best == nullptr || d < best_distance)) {
      best = w;
      best_distance = d;
    }
  }
  return best != nullptr ? best : best_any;
}

}  // namespace tr
