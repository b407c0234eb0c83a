#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Math.h"

namespace tr {

class SceneObject;

// Drives a vehicle round a closed loop of points, or along an open route to its last
// point, through the same axes a player uses ("Horizontal", "Vertical", "Jump"): it
// steers for a point a little ahead on the loop, keeps a cruising speed, slows for
// corners and backs out when stuck; an open route ends at rest on the handbrake. It
// reads only the vehicle's pose, so with fixed frame steps every run drives the same way.
class Autopilot {
 public:
  explicit Autopilot(std::vector<Vec3> loop, float cruise_kmh = 38.0F, bool closed = true);

  // Writes the axes for the coming frame of `seconds` from the vehicle's pose now.
  void drive(Input& input, const SceneObject& vehicle, double seconds);
  [[nodiscard]] double distance() const { return distance_; }
  [[nodiscard]] bool has_route() const { return loop_.size() >= 2; }
  // An open route's end is reached (the vehicle is held there from then on).
  [[nodiscard]] bool arrived() const { return arrived_; }

 private:
  // The point `ahead` metres on along the loop from the nearest point to `p`.
  [[nodiscard]] Vec3 look_ahead(const Vec3& p, float ahead);
  [[nodiscard]] float distance_to_corner(const Vec3& p) const;
  [[nodiscard]] float distance_to_end(const Vec3& p) const;
  [[nodiscard]] std::size_t segments() const;
  [[nodiscard]] std::size_t after(std::size_t point) const;
  static void hold_still(Input& input);

  static constexpr float kArrivedWithin = 1.5F;

  std::vector<Vec3> loop_;
  float cruise_kmh_;
  bool closed_ = true;
  bool arrived_ = false;
  std::size_t segment_ = 0;
  bool started_ = false;
  Vec3 last_{0.0F};
  float speed_kmh_ = 0.0F;
  double stuck_ = 0.0;
  double reversing_ = 0.0;
  double distance_ = 0.0;
};

}  // namespace tr
