/*
 * Walks an object along linked waypoints by setting its position directly, with no forces
 * involved. The start picks a first target, each physics step spends a distance budget towards it,
 * and reaching it picks the next one. previous_ and target_ together are the whole route state,
 * and once target_ is null the pedestrian stands still.
 */
#include "platform/traffic/Pedestrian.h"

#include <cmath>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/traffic/PedestrianWaypoint.h"

namespace tr {

void Pedestrian::describe(Describe<Pedestrian>& d) {
  d.name("Pedestrian");
  d.field("start_waypoint", &Pedestrian::start_waypoint);
  d.field("walk_speed", &Pedestrian::walk_speed);
  d.field("seed", &Pedestrian::seed);
}

void Pedestrian::on_start() {
  std::uint32_t s = static_cast<std::uint32_t>(seed);
  if (s == 0) {
    const Vec3 p = object().position();
    // The lowest bit is forced on so the derived seed can't be 0; the same start position gives
    // the same walk again.
    s = static_cast<std::uint32_t>(std::lround(p.x * 17.0F) * 83492791L ^ std::lround(p.z * 17.0F) * 2654435761L) | 1U;
  }
  rng_.seed(s);
  PedestrianWaypoint* first = nullptr;
  if (const SceneObject* o = start_waypoint.get()) {
    first = o->get_component<PedestrianWaypoint>();
  }
  target_ = first != nullptr ? first : PedestrianWaypoint::nearest(object().position());
}

void Pedestrian::arrive() {
  PedestrianWaypoint* here = target_.get();
  std::vector<PedestrianWaypoint*> options = here->next_waypoints();
  const PedestrianWaypoint* back = previous_.get();
  // Going back is ruled out only while there is a choice: {A, back} leaves A, but a lone {back}
  // stays and is taken.
  if (options.size() > 1 && back != nullptr) {
    std::erase(options, back);
  }
  PedestrianWaypoint* next = nullptr;
  if (!options.empty()) {
    next = options[options.size() == 1 ? 0 : rng_() % options.size()];
  } else if (previous_.get() != nullptr) {
    next = previous_.get();  // the walk ends here: turn round
  }
  previous_ = here;
  target_ = next;
}

void Pedestrian::on_physics_step() {
  if (target_.get() == nullptr) {
    return;
  }
  const double dt = Runtime::current().time().delta;
  float budget = float(dt) * std::max(0.0F, walk_speed);
  SceneObject& self = object();
  Vec3 position = self.position();
  Vec3 heading(0.0F);
  // Distance left over after a waypoint carries into the next leg. The cap of four matters for
  // waypoints at the same spot, which use up no budget and could otherwise loop for ever.
  for (int guard = 0; guard < 4 && budget > 0.0F && target_.get() != nullptr; ++guard) {
    const Vec3 goal = target_->object().position();
    const Vec3 to = goal - position;
    const float distance = glm::length(to);
    if (distance > 1e-4F) {
      heading = to / distance;
    }
    if (distance > budget) {
      position += heading * budget;
      budget = 0.0F;
    } else {
      position = goal;
      budget -= distance;
      arrive();
    }
  }
  self.set_position(position);
  heading.y = 0.0F;
  if (glm::length(heading) > 1e-4F) {
    heading = glm::normalize(heading);
    self.set_rotation(glm::angleAxis(std::atan2(heading.x, heading.z), Vec3(0.0F, 1.0F, 0.0F)));
  }
}

}  // namespace tr
