#pragma once

#include "platform/physics/Collider.h"

namespace tr {

// A box of `size` (in the object's frame, scaled by the object) around `center`.
class BoxCollider final : public PrimitiveColliderOf<BoxCollider> {
 public:
  static void describe(Describe<BoxCollider>& d);

  [[nodiscard]] std::optional<Shape> make_shape(const Vec3& scale) const override;

  Vec3 size{1.0F};
};

}  // namespace tr
