/*
 * Keeps a process-wide list of enabled waypoints, which enabling and disabling maintain, and
 * answers lookups from it. Links are resolved afresh at each query, so a disabled neighbour drops
 * out of the choices and returns once enabled.
 */
#include "platform/traffic/PedestrianWaypoint.h"

#include <algorithm>

namespace tr {

namespace {

std::vector<PedestrianWaypoint*>& registry() {
  static std::vector<PedestrianWaypoint*> waypoints;
  return waypoints;
}

}  // namespace

void PedestrianWaypoint::describe(Describe<PedestrianWaypoint>& d) {
  d.name("PedestrianWaypoint");
  d.field("next", &PedestrianWaypoint::next);
}

std::vector<PedestrianWaypoint*> PedestrianWaypoint::next_waypoints() const {
  std::vector<PedestrianWaypoint*> out;
  out.reserve(next.size());
  for (const Ref<SceneObject>& ref : next) {
    if (const SceneObject* o = ref.get()) {
      // A link to itself is dropped too, as a walker choosing it would arrive again without
      // moving.
      if (auto* w = o->get_component<PedestrianWaypoint>(); w != nullptr && w->active_and_enabled() && w != this) {
        out.push_back(w);
      }
    }
  }
  return out;
}

const std::vector<PedestrianWaypoint*>& PedestrianWaypoint::live() { return registry(); }

PedestrianWaypoint* PedestrianWaypoint::nearest(const Vec3& position) {
  PedestrianWaypoint* best = nullptr;
  float best_distance = 0.0F;
  for (PedestrianWaypoint* w : registry()) {
    const float d = glm::distance(w->object().position(), position);
    // The strict comparison lets the waypoint enabled earlier win a tie; an empty registry gives
    // null.
    if (best == nullptr || d < best_distance) {
      best = w;
      best_distance = d;
    }
  }
  return best;
}

void PedestrianWaypoint::on_enabled() {
  auto& all = registry();
  if (std::find(all.begin(), all.end(), this) == all.end()) {
    all.push_back(this);
  }
}

void PedestrianWaypoint::on_disabled() { std::erase(registry(), this); }

}  // namespace tr
