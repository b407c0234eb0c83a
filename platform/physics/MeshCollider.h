#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

namespace tr {

// Static triangle-mesh geometry (ground, roads, kerbs), never on a moving body and
// never a trigger. The triangles are `vertices` indexed three at a time by `indices`,
// in the object's frame; with no vertices, the unit shape of `primitive` (the same
// shapes MeshRenderer draws). Either way the object's scale sizes them.
class MeshCollider final : public Collider {
 public:
  static void describe(Describe<MeshCollider>& d);
  [[nodiscard]] const TypeInfo& type() const override { return type_of<MeshCollider>(); }

  [[nodiscard]] std::optional<Shape> make_shape(const Vec3& scale) const override;
  [[nodiscard]] Vec3 shape_center() const override { return Vec3(0.0F); }
  [[nodiscard]] bool trigger() const override { return false; }

  PrimitiveMesh primitive = PrimitiveMesh::Plane;
  std::vector<Vec3> vertices;
  std::vector<std::int32_t> indices;
};

}  // namespace tr
