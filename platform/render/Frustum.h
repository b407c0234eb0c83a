#pragma once

#include <array>

#include "platform/core/Reflection.h"

namespace tr {

// The six planes of a view-projection's view volume, for testing bounding spheres
// against it.
class Frustum {
 public:
  Frustum() = default;
  explicit Frustum(const glm::mat4& view_proj);

  // False only when the sphere lies wholly outside one of the planes (a sphere near a
  // corner may pass while outside: the test is conservative).
  [[nodiscard]] bool sphere_visible(const Vec3& center, float radius) const;

 private:
  std::array<glm::vec4, 6> planes_{};  // inward normals (xyz) and offsets (w)
};

}  // namespace tr
