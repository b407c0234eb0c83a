#pragma once

#include "platform/core/Reflection.h"
#include "platform/physics/Collider.h"

namespace tr {

// A ball of `radius` around `center`; the object's largest scale axis scales it.
class SphereCollider final : public Collider {
 public:
  static void describe(Describe<SphereCollider>& d);
  [[nodiscard]] const TypeInfo& type() const override { return type_of<SphereCollider>(); }

  [[nodiscard]] std::optional<Shape> make_shape(const Vec3& scale) const override;
  [[nodiscard]] Vec3 shape_center() const override { return center; }
  [[nodiscard]] bool trigger() const override { return is_trigger; }

  Vec3 center{0.0F};
  float radius = 0.5F;
  bool is_trigger = false;
};

}  // namespace tr
