#pragma once

#include "platform/physics/Collider.h"

namespace tr {

// A flat-ended cylinder along the object's Y axis around `center`, the shape of the
// primitive cylinder mesh: `height` end to end. The Y scale stretches its height, the
// larger of X and Z its radius. Thin round posts (tree trunks, lamp posts) use it, so
// a vehicle that brushes one glances off instead of catching on a box's corner.
class CylinderCollider final : public PrimitiveColliderOf<CylinderCollider> {
 public:
  static void describe(Describe<CylinderCollider>& d);

  [[nodiscard]] std::optional<Shape> make_shape(const Vec3& scale) const override;

  float radius = 0.5F;
  float height = 1.0F;
};

}  // namespace tr
