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
  return len2 > 0.0F ? std::clamp(glm::dot(p - a, ab) / len2, 0.0F, 1.0F) : 0.0F;
}

}  // namespace

Autopilot::Autopilot(std::vector<Vec3> loop, float cruise_kmh) : loop_(std::move(loop)), cruise_kmh_(cruise_kmh) {}

Vec3 Autopilot::look_ahead(const Vec3& p, float ahead) {
  const std::size_t n = loop_.size();
  const Vec2 q = flat(p);
  if (!started_) {
    // The first time, the nearest segment anywhere on the loop.
    float best = std::numeric_limits<float>::max();
    for (std::size_t k = 0; k < n; ++k) {
      const Vec2 a = flat(loop_[k]);
      const Vec2 b = flat(loop_[(k + 1) % n]);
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
    const Vec2 b = flat(loop_[(segment_ + 1) % n]);
    if (project(q, a, b) >= 1.0F - 1e-4F) {
      segment_ = (segment_ + 1) % n;
    }
  }
  const Vec2 a = flat(loop_[segment_]);
  const Vec2 b = flat(loop_[(segment_ + 1) % n]);
  Vec2 at = glm::mix(a, b, project(q, a, b));
  std::size_t k = segment_;
  float left = ahead;
  for (std::size_t guard = 0; guard < n + 1; ++guard) {
    const Vec2 end = flat(loop_[(k + 1) % n]);
    const float d = glm::distance(at, end);
    if (d >= left) {
      at += (end - at) * (left / std::max(d, 1e-4F));
      break;
    }
    left -= d;
    at = end;
    k = (k + 1) % n;
  }
  return {at.x, p.y, at.y};
}

float Autopilot::distance_to_corner(const Vec3& p) const {
  return glm::distance(flat(p), flat(loop_[(segment_ + 1) % loop_.size()]));
}

void Autopilot::drive(Input& input, const SceneObject& vehicle, double seconds) {
  if (!has_route() || seconds <= 0.0) {
    return;
  }
  const Vec3 p = vehicle.position();
  if (started_) {
    const float moved = glm::distance(flat(p), flat(last_));
    distance_ += moved;
    speed_kmh_ = moved / static_cast<float>(seconds) * 3.6F;
  }
  last_ = p;
  const Vec3 target = look_ahead(p, std::max(7.0F, speed_kmh_ / 3.6F * 1.1F));
  const Vec3 local = glm::inverse(vehicle.rotation()) * (target - p);
  const float angle = std::atan2(local.x, local.z);
  float steer = std::clamp(angle / 0.45F, -1.0F, 1.0F);
  // Slower into the corners.
  const float corner = distance_to_corner(p);
  const float wanted =
      std::min(cruise_kmh_, 16.0F + (cruise_kmh_ - 16.0F) * std::clamp((corner - 8.0F) / 30.0F, 0.0F, 1.0F));
  float throttle = std::clamp((wanted - speed_kmh_) / 10.0F, -1.0F, 1.0F);
  if (reversing_ > 0.0) {
    reversing_ -= seconds;
    throttle = -0.8F;
    steer = -steer;
  } else if (throttle > 0.3F && speed_kmh_ < 1.0F) {
    stuck_ += seconds;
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

}  // namespace tr
