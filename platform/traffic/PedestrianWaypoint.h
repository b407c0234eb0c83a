#pragma once

#include <vector>

#include "platform/core/Reflection.h"

namespace tr {

// A point of a pavement walk. The `next` references (to objects carrying a
// PedestrianWaypoint) link the points into loops that pedestrians walk round.
class PedestrianWaypoint final : public ComponentOf<PedestrianWaypoint> {
 public:
  static void describe(Describe<PedestrianWaypoint>& d);

  // The live waypoints `next` leads to, in order.
  [[nodiscard]] std::vector<PedestrianWaypoint*> next_waypoints() const;
  // Every live pedestrian waypoint, in the order they became live.
  [[nodiscard]] static const std::vector<PedestrianWaypoint*>& live();
  // The live waypoint nearest to a point, or null.
  [[nodiscard]] static PedestrianWaypoint* nearest(const Vec3& position);

  void on_enabled() override;
  void on_disabled() override;

  std::vector<Ref<SceneObject>> next;
};

}  // namespace tr
