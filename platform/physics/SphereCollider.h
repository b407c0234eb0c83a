#pragma once

#include "platform/physics/Collider.h"

namespace tr {

// A ball of `radius` around `center`; the object's largest scale axis scales it.
class SphereCollider final : public PrimitiveColliderOf<SphereCollider> {
 public:
  static void describe(Describe<SphereCollider>& d);

  [[nodiscard]] std::optional<Shape> make_shape(const Vec3& scale) const override;

  float radius = 0.5F;
};

}  // namespace tr
