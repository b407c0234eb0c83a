#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Math.h"

namespace tr {

class SceneObject;

// Drives a vehicle round a closed loop of points through the same axes a player
// uses ("Horizontal", "Vertical"): it steers for a point a little ahead on the loop,
// keeps a cruising speed, slows for corners and backs out when stuck. It reads only
// the vehicle's pose, so with fixed frame steps every run drives the same way.
class Autopilot {
 public:
  explicit Autopilot(std::vector<Vec3> loop, float cruise_kmh = 38.0F);

  // Writes the axes for the coming frame of `seconds` from the vehicle's pose now.
  void drive(Input& input, const SceneObject& vehicle, double seconds);
  [[nodiscard]] double distance() const { return distance_; }
  [[nodiscard]] bool has_route() const { return loop_.size() >= 2; }

 private:
  // The point `ahead` metres on along the loop from the nearest point to `p`.
  [[nodiscard]] Vec3 look_ahead(const Vec3& p, float ahead);
  [[nodiscard]] float distance_to_corner(const Vec3& p) const;

  std::vector<Vec3> loop_;
  float cruise_kmh_;
  std::size_t segment_ = 0;
  bool started_ = false;
  Vec3 last_{0.0F};
  float speed_kmh_ = 0.0F;
  double stuck_ = 0.0;
  double reversing_ = 0.0;
  double distance_ = 0.0;
};

}  // namespace tr
