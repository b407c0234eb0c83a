#pragma once

#include "platform/core/Reflection.h"
#include "platform/physics/Collider.h"

namespace tr {

// A capsule along the object's Y axis around `center`: `height` end to end, caps
// included. The Y scale stretches its height, the larger of X and Z its radius.
class CapsuleCollider final : public Collider {
 public:
  static void describe(Describe<CapsuleCollider>& d);
  [[nodiscard]] const TypeInfo& type() const override { return type_of<CapsuleCollider>(); }

  [[nodiscard]] std::optional<Shape> make_shape(const Vec3& scale) const override;
  [[nodiscard]] Vec3 shape_center() const override { return center; }
  [[nodiscard]] bool trigger() const override { return is_trigger; }

  Vec3 center{0.0F};
  float radius = 0.5F;
  float height = 2.0F;
  bool is_trigger = false;
};

}  // namespace tr
