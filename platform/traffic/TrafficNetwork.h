#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace tr {

class TrafficCar;
class TrafficWaypoint;

// The live traffic waypoints and the junctions among them, shared by every traffic
// car. Junctions are found from the graph itself: every fork or merge point is a
// junction point, and junction points closer together than a few lane widths belong to
// the same junction (the entries and exits of one crossing). A junction is held by at
// most one car at a time: a car claims it before it drives in and lets it go once it
// is through; the others wait in front of it.
//
// The junctions are worked out again whenever a waypoint comes or goes; that also ends
// every claim (generation() tells the cars).
class TrafficNetwork {
 public:
  static constexpr int kNoJunction = -1;

  [[nodiscard]] static TrafficNetwork& shared();

  void add(TrafficWaypoint& waypoint);
  void remove(TrafficWaypoint& waypoint);
  [[nodiscard]] const std::vector<TrafficWaypoint*>& waypoints() const { return waypoints_; }

  // The junction a waypoint belongs to, or kNoJunction.
  [[nodiscard]] int junction_of(const TrafficWaypoint* waypoint);
  [[nodiscard]] std::size_t junction_count();
  [[nodiscard]] Vec3 junction_center(int junction);
  // Distance from the centre within which a car counts as inside.
  [[nodiscard]] float junction_radius(int junction);

  // True when `car` holds the junction afterwards (it did already, or it was free, or
  // `take_over` is set: the car has waited too long for a holder that does not move).
  bool claim(int junction, TrafficCar& car, bool take_over = false);
  void release(int junction, const TrafficCar& car);
  // The live car holding the junction, or null.
  [[nodiscard]] TrafficCar* holder(int junction);
  // Raised every time the junctions are worked out again.
  [[nodiscard]] std::uint64_t generation();

  // The waypoint to start from for a car at `position` heading along `heading`: the
  // nearest one that lies ahead, else the nearest; null when there is none.
  [[nodiscard]] TrafficWaypoint* nearest_ahead(const Vec3& position, const Vec3& heading) const;

 private:
  struct Junction {
    Vec3 center{0.0F};
    float radius = 0.0F;
    Ref<TrafficCar> holder;
  };

  void rebuild();

  std::vector<TrafficWaypoint*> waypoints_;
  bool dirty_ = true;
  std::uint64_t generation_ = 0;
  std::map<const TrafficWaypoint*, int> junction_of_;
  std::vector<Junction> junctions_;
};

}  // namespace tr
