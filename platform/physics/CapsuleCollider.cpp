/*
 * Lists the capsule's fields for reflection and builds its shape at the object's scale.
 */
#include "platform/physics/CapsuleCollider.h"

namespace tr {

void CapsuleCollider::describe(Describe<CapsuleCollider>& d) {
  d.name("CapsuleCollider");
  describe_center(d);
  d.field("radius", &CapsuleCollider::radius);
  d.field("height", &CapsuleCollider::height);
  describe_trigger(d);
}

std::optional<Shape> CapsuleCollider::make_shape(const Vec3& scale) const {
  // The two limits differ: a radius of 0 gives no shape, a height of 0 still does.
  return sized(CapsuleShape{radius, height}, scale,
               "radius must be positive and height not negative; the capsule is left out");
}

}  // namespace tr
