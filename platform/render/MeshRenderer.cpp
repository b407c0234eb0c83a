/*
 * Decides whether a primitive is drawn and finds its world box from the unit shape's local box and
 * the object's matrix.
 */
#include "platform/render/MeshRenderer.h"

#include <limits>

namespace tr {

Bounds primitive_bounds(PrimitiveMesh mesh) {
  if (mesh == PrimitiveMesh::Plane) {
    return {{-0.5F, 0.0F, -0.5F}, {0.5F, 0.0F, 0.5F}};
  }
  return {Vec3(-0.5F), Vec3(0.5F)};
}

void MeshRenderer::describe(Describe<MeshRenderer>& d) {
  d.name("MeshRenderer");
  d.field("mesh", &MeshRenderer::mesh);
  d.field("material", &MeshRenderer::material);
  d.field("visible", &MeshRenderer::visible);
  d.field("cast_shadows", &MeshRenderer::cast_shadows);
  d.field("receive_shadows", &MeshRenderer::receive_shadows);
}

bool MeshRenderer::drawn() const { return visible && material.get() != nullptr && active_and_enabled(); }

Bounds MeshRenderer::world_bounds() const {
  const Bounds local = primitive_bounds(mesh);
  const glm::mat4 m = object().world_matrix();
  // Starts inside out, so the first corner replaces both limits.
  Vec3 lo(std::numeric_limits<float>::max());
  Vec3 hi(std::numeric_limits<float>::lowest());
  // Each bit of corner picks max or min on one axis: 5 (binary 101) is max x, min y, max z.
  // Rotation can make any corner the extreme one, so all eight are transformed.
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 p{(corner & 1) != 0 ? local.max.x : local.min.x, (corner & 2) != 0 ? local.max.y : local.min.y,
                 (corner & 4) != 0 ? local.max.z : local.min.z};
    const Vec3 w = Vec3(m * glm::vec4(p, 1.0F));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  return {lo, hi};
}

}  // namespace tr
