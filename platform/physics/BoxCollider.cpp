/*
 * Lists the box's fields for reflection and builds its shape at the object's scale.
 */
#include "platform/physics/BoxCollider.h"

namespace tr {

void BoxCollider::describe(Describe<BoxCollider>& d) {
  d.name("BoxCollider");
  describe_center(d);
  d.field("size", &BoxCollider::size);
  describe_trigger(d);
}

std::optional<Shape> BoxCollider::make_shape(const Vec3& scale) const {
  // BoxShape takes half extents: a size of 2 becomes 1 before scaling.
  return sized(BoxShape{size * 0.5F}, scale, "size must be positive on every axis; the box is left out");
}

}  // namespace tr
