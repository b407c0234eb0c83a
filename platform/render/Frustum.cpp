/*
 * Derives six planes from the matrix rows once, then rejects a sphere by its signed distance to
 * each.
 */
#include "platform/render/Frustum.h"

namespace tr {

Frustum::Frustum(const glm::mat4& view_proj) {
  const glm::mat4 t = glm::transpose(view_proj);
  planes_ = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (glm::vec4& p : planes_) {
    // Unit normals make the dot product a true distance, comparable with radius.
    p /= glm::length(glm::vec3(p));
  }
}

bool Frustum::sphere_visible(const Vec3& center, float radius) const {
  for (const glm::vec4& p : planes_) {
    if (glm::dot(glm::vec3(p), center) + p.w < -radius) {
      return false;
    }
  }
  return true;
}

}  // namespace tr
