#pragma once

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/Math.h"

namespace tr::test {

// A rectangle on the ground plane; the city's roads and everything on them stand
// square to the axes, which the content tables' tests rely on.
struct Area {
  Vec2 min;
  Vec2 max;
  [[nodiscard]] bool overlaps(const Area& o, float gap = 0.0F) const {
    return min.x < o.max.x + gap && o.min.x < max.x + gap && min.y < o.max.y + gap && o.min.y < max.y + gap;
  }
  [[nodiscard]] bool inside(const Area& o) const {
    return min.x >= o.min.x && min.y >= o.min.y && max.x <= o.max.x && max.y <= o.max.y;
  }
  [[nodiscard]] float distance_to(const Vec2& p) const {
    const Vec2 d = glm::max(glm::max(min - p, p - max), Vec2(0.0F));
    return glm::length(d);
  }
};

// The ground rectangle of a box of `size` at `centre`, turned `yaw_degrees` about +Y.
inline Area area_of(const Vec3& centre, const Vec3& size, float yaw_degrees) {
  const float yaw = glm::radians(yaw_degrees);
  const float c = std::abs(std::cos(yaw));
  const float s = std::abs(std::sin(yaw));
  const Vec2 half(0.5F * (size.x * c + size.z * s), 0.5F * (size.x * s + size.z * c));
  return {Vec2(centre.x, centre.z) - half, Vec2(centre.x, centre.z) + half};
}

// Every object placed (given a position) under the given objects of a scene file, by
// world position (these files place objects by position alone); groups that only hold
// others are not places.
inline void collect_positions(const nlohmann::json& objects, const Vec3& base, std::vector<Vec3>& out) {
  for (const auto& o : objects) {
    Vec3 at = base;
    if (const auto p = o.find("position"); p != o.end() && p->is_array() && p->size() == 3) {
      at += Vec3((*p)[0].get<float>(), (*p)[1].get<float>(), (*p)[2].get<float>());
      out.push_back(at);
    }
    if (const auto children = o.find("children"); children != o.end()) {
      collect_positions(*children, at, out);
    }
  }
}

}  // namespace tr::test
