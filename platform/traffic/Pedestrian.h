#pragma once

#include <cstdint>
#include <random>

#include "platform/core/Reflection.h"

namespace tr {

class PedestrianWaypoint;

// A walking pedestrian: moves its object from pavement waypoint to waypoint at
// walk_speed, facing where it walks, choosing among the next points at random (from a
// generator seeded with `seed`) and not straight back where it came from unless the
// walk ends there. The template gives it a kinematic capsule body on layer 8 (which
// follows the object) and a trigger volume child that the game's pedestrian
// components sit on.
class Pedestrian final : public ComponentOf<Pedestrian> {
 public:
  static void describe(Describe<Pedestrian>& d);

  [[nodiscard]] PedestrianWaypoint* target() const { return target_.get(); }

  void on_start() override;
  void on_physics_step() override;

  // The waypoint to walk to first; empty: the nearest one.
  Ref<SceneObject> start_waypoint;
  float walk_speed = 1.4F;  // m/s
  // Seeds the choice at forks; 0 takes a seed from where the pedestrian starts.
  std::int32_t seed = 0;

 private:
  void arrive();

  std::mt19937 rng_;
  Ref<PedestrianWaypoint> target_;
  Ref<PedestrianWaypoint> previous_;
};

}  // namespace tr
