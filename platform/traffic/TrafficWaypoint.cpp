/*
 * Turns a waypoint's object references into live graph links and keeps the shared network's list
 * in step with which waypoints are enabled.
 */
#include "platform/traffic/TrafficWaypoint.h"

#include "platform/traffic/TrafficNetwork.h"

namespace tr {

void TrafficWaypoint::describe(Describe<TrafficWaypoint>& d) {
  d.name("TrafficWaypoint");
  d.field("next", &TrafficWaypoint::next);
  d.field("speed_limit", &TrafficWaypoint::speed_limit);
  d.field("lane_width", &TrafficWaypoint::lane_width);
}

std::vector<TrafficWaypoint*> TrafficWaypoint::next_waypoints() const {
  std::vector<TrafficWaypoint*> out;
  out.reserve(next.size());
  for (const Ref<SceneObject>& ref : next) {
    if (const SceneObject* o = ref.get()) {
      // A link to itself is dropped, since together with one real successor it would count as two
      // ways out and make a fork.
      if (auto* w = o->get_component<TrafficWaypoint>(); w != nullptr && w->active_and_enabled() && w != this) {
        out.push_back(w);
      }
    }
  }
  return out;
}

void TrafficWaypoint::on_enabled() { TrafficNetwork::shared().add(*this); }

void TrafficWaypoint::on_disabled() { TrafficNetwork::shared().remove(*this); }

}  // namespace tr
