#pragma once

#include "platform/core/Reflection.h"
#include "platform/physics/Collider.h"

namespace tr {

// A box of `size` (in the object's frame, scaled by the object) around `center`.
class BoxCollider final : public Collider {
 public:
  static void describe(Describe<BoxCollider>& d);
  [[nodiscard]] const TypeInfo& type() const override { return type_of<BoxCollider>(); }

  [[nodiscard]] std::optional<Shape> make_shape(const Vec3& scale) const override;
  [[nodiscard]] Vec3 shape_center() const override { return center; }
  [[nodiscard]] bool trigger() const override { return is_trigger; }

  Vec3 center{0.0F};
  Vec3 size{1.0F};
  bool is_trigger = false;
};

}  // namespace tr
