#pragma once

#include <vector>

#include "platform/core/Reflection.h"

namespace tr {

// A point on the centre line of a traffic lane. The `next` references (to objects that
// carry a TrafficWaypoint) link the points into a directed graph along the lanes: a
// point with several next points is a fork, one that several points lead to a merge.
// Forks and merges that lie close together form a junction, which one traffic car at
// a time may cross (TrafficNetwork). `speed_limit` (km/h) holds on the way to this
// point; `lane_width` (m) is the width of its lane.
class TrafficWaypoint final : public ComponentOf<TrafficWaypoint> {
 public:
  static void describe(Describe<TrafficWaypoint>& d);

  // The live waypoints `next` leads to, in order.
  [[nodiscard]] std::vector<TrafficWaypoint*> next_waypoints() const;

  void on_enabled() override;
  void on_disabled() override;

  std::vector<Ref<SceneObject>> next;
  float speed_limit = 50.0F;
  float lane_width = 3.5F;
};

}  // namespace tr
