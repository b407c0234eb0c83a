#pragma once

#include "platform/physics/Collider.h"

namespace tr {

// A capsule along the object's Y axis around `center`: `height` end to end, caps
// included. The Y scale stretches its height, the larger of X and Z its radius.
class CapsuleCollider final : public PrimitiveColliderOf<CapsuleCollider> {
 public:
  static void describe(Describe<CapsuleCollider>& d);

  [[nodiscard]] std::optional<Shape> make_shape(const Vec3& scale) const override;

  float radius = 0.5F;
  float height = 2.0F;
};

}  // namespace tr
