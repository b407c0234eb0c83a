/*
 * Steers a vehicle along a route by writing input axes once a frame, working only from its
 * position and rotation. Speed is measured from how far the vehicle moved since the last call, and
 * steering comes from the bearing of a target point further on. Finding that target also moves
 * segment_ on, and the corner and end distances are measured from that segment, so look_ahead has
 * to run before them in each frame. Distances are taken on the ground plane and ignore height.
 */
#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/SceneObject.h"

namespace tr {

namespace {

Vec2 flat(const Vec3& v) { return {v.x, v.z}; }

// Nearest point to p on segment ab (on the ground plane) as a share of ab.
float project(const Vec2& p, const Vec2& a, const Vec2& b) {
  const Vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // A segment whose two points coincide gives 0, which avoids dividing by zero.
  return len2 > 0.0F ? std::clamp(glm::dot(p - a, ab) / len2, 0.0F, 1.0F) : 0.0F;
}

}  // namespace

Autopilot::Autopilot(std::vector<Vec3> loop, float cruise_kmh, bool closed)
    : loop_(std::move(loop)), cruise_kmh_(cruise_kmh), closed_(closed) {}

// Four points give four segments on a closed loop, the last joining point 3 to point 0, and three
// on an open route.
std::size_t Autopilot::segments() const {
  if (loop_.size() < 2) {
    return 0;
  }
  return closed_ ? loop_.size() : loop_.size() - 1;
}

std::size_t Autopilot::after(std::size_t k) const {
  return closed_ ? (k + 1) % loop_.size() : std::min(k + 1, loop_.size() - 1);
}

Vec3 Autopilot::look_ahead(const Vec3& p, float ahead) {
  const std::size_t n = loop_.size();
  const Vec2 q = flat(p);
  if (!started_) {
    // The first time, the nearest segment anywhere on the loop.
    float best = std::numeric_limits<float>::max();
    for (std::size_t k = 0; k < segments(); ++k) {
      const Vec2 a = flat(loop_[k]);
      const Vec2 b = flat(loop_[after(k)]);
      const float d = glm::distance(q, glm::mix(a, b, project(q, a, b)));
      if (d < best) {
        best = d;
        segment_ = k;
      }
    }
    started_ = true;
  } else {
    // Afterwards only onwards: the current segment or the next.
    const Vec2 a = flat(loop_[segment_]);
    const Vec2 b = flat(loop_[after(segment_)]);
    // The share is clamped to 1, so reaching the end is tested with a small tolerance. An open
    // route stays on its last segment.
    if (project(q, a, b) >= 1.0F - 1e-4F && (closed_ || segment_ + 1 < segments())) {
      segment_ = after(segment_);
    }
  }
  const Vec2 a = flat(loop_[segment_]);
  const Vec2 b = flat(loop_[after(segment_)]);
  Vec2 at = glm::mix(a, b, project(q, a, b));
  std::size_t k = segment_;
  float left = ahead;
  // The guard ends the walk even when the loop is shorter than `ahead`.
  for (std::size_t guard = 0; guard < n + 1; ++guard) {
    const Vec2 end = flat(loop_[after(k)]);
    const float d = glm::distance(at, end);
    if (d >= left || (!closed_ && after(k) == n - 1)) {
      at += (end - at) * (std::min(left, d) / std::max(d, 1e-4F));
      break;
    }
    left -= d;
    at = end;
    k = (k + 1) % n;
  }
  return {at.x, p.y, at.y};
}

float Autopilot::distance_to_corner(const Vec3& p) const {
  return glm::distance(flat(p), flat(loop_[after(segment_)]));
}

float Autopilot::distance_to_end(const Vec3& p) const {
  float left = distance_to_corner(p);
  for (std::size_t k = after(segment_); k + 1 < loop_.size(); ++k) {
    left += glm::distance(flat(loop_[k]), flat(loop_[k + 1]));
  }
  return left;
}

void Autopilot::drive(Input& input, const SceneObject& vehicle, double seconds) {
  if (!has_route() || seconds <= 0.0) {
    return;
  }
  const Vec3 p = vehicle.position();
  if (started_) {
    const float moved = glm::distance(flat(p), flat(last_));
    distance_ += moved;
    // Moving 0.25 m in 1/60 s is 15 m/s, or 54 km/h.
    speed_kmh_ = moved / static_cast<float>(seconds) * 3.6F;
  }
  last_ = p;
  if (arrived_) {
    hold_still(input);
    return;
  }
  const Vec3 target = look_ahead(p, std::max(7.0F, speed_kmh_ / 3.6F * 1.1F));
  // In the vehicle's own frame +z is straight ahead, so a target there gives angle 0.
  const Vec3 local = glm::inverse(vehicle.rotation()) * (target - p);
  const float angle = std::atan2(local.x, local.z);
  float steer = std::clamp(angle / 0.45F, -1.0F, 1.0F);
  // Slower into the corners.
  const float corner = distance_to_corner(p);
  // With a cruise of 38 and the corner 23 m off, this gives 16 + 22 * 0.5 = 27 km/h.
  float wanted = std::min(cruise_kmh_, 16.0F + (cruise_kmh_ - 16.0F) * std::clamp((corner - 8.0F) / 30.0F, 0.0F, 1.0F));
  if (!closed_) {
    // An open route ends at rest on its last point: slow enough to stop in what is
    // left, braking at about 2.5 m/s².
    const float left = distance_to_end(p);
    if (left < kArrivedWithin) {
      arrived_ = true;
      hold_still(input);
      return;
    }
    // With 6.5 m left this allows 3.6 * 5 + 2 = 20 km/h; the extra 2 keeps the vehicle rolling
    // until it is within kArrivedWithin.
    wanted = std::min(wanted, 3.6F * std::sqrt(2.0F * 2.5F * std::max(0.0F, left - kArrivedWithin)) + 2.0F);
  }
  float throttle = std::clamp((wanted - speed_kmh_) / 10.0F, -1.0F, 1.0F);
  if (reversing_ > 0.0) {
    reversing_ -= seconds;
    throttle = -0.8F;
    steer = -steer;
  } else if (throttle > 0.3F && speed_kmh_ < 1.0F) {
    stuck_ += seconds;
    // After 2.5 s of pushing without moving, it backs out for 1.5 s with the steering mirrored.
    if (stuck_ > 2.5) {
      reversing_ = 1.5;
      stuck_ = 0.0;
    }
  } else {
    stuck_ = 0.0;
  }
  input.set_axis("Horizontal", steer);
  input.set_axis("Vertical", throttle);
}

void Autopilot::hold_still(Input& input) {
  input.set_axis("Horizontal", 0.0F);
  input.set_axis("Vertical", 0.0F);
  input.set_axis("Jump", 1.0F);
}

}  // namespace tr
