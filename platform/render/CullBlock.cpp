/*
 * Decides whether a group of objects is walked this frame, and grows the bounding sphere that
 * decision rests on. The sphere is kept in local space, while the test expects it already in world
 * space.
 */
#include "platform/render/CullBlock.h"

#include <cmath>

namespace tr {

void CullBlock::describe(Describe<CullBlock>& d) {
  d.name("CullBlock");
  d.field("center", &CullBlock::center);
  d.field("radius", &CullBlock::radius);
}

bool CullBlock::seen(const Vec3& world_center, float world_radius, const View& view) {
  const float reach = world_radius + view.margin;
  if (glm::distance(world_center, view.eye) - reach <= view.far && view.frustum.sphere_visible(world_center, reach)) {
    return true;
  }
  if (!view.shadows) {
    return false;
  }
  // Seen from the sun, anything over the square casts into it, whatever its height.
  const glm::vec4 clip = view.light_matrix * glm::vec4(world_center, 1.0F);
  // Clip x and y are used without dividing by w, so light_matrix must be orthographic. A block of
  // radius 10 with shadow_radius 50 passes up to 1.2.
  const float spread = 1.0F + world_radius / view.shadow_radius;
  return std::abs(clip.x) <= spread && std::abs(clip.y) <= spread && clip.z <= spread;
}

void CullBlock::take_in(const Vec3& local_point, float point_radius) {
  if (radius <= 0.0F) {
    center = local_point;
    radius = point_radius;
    return;
  }
  const float d = glm::distance(local_point, center);
  if (d + point_radius <= radius) {
    return;
  }
  if (d + radius <= point_radius) {
    center = local_point;
    radius = point_radius;
    return;
  }
  // The smallest sphere holding both.
  const float grown = (d + point_radius + radius) * 0.5F;
  // Radii 1 and 1 at distance 4 give grown 3, and the centre moves 2 towards the point. Nearly
  // equal centres skip the division by d.
  if (d > 1e-6F) {
    center += (local_point - center) * ((grown - radius) / d);
  }
  radius = grown;
}

}  // namespace tr
