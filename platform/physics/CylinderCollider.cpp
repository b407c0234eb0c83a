/*
 * Lists the cylinder's fields for reflection and builds its shape at the object's scale.
 */
#include "platform/physics/CylinderCollider.h"

namespace tr {

void CylinderCollider::describe(Describe<CylinderCollider>& d) {
  d.name("CylinderCollider");
  describe_center(d);
  d.field("radius", &CylinderCollider::radius);
  d.field("height", &CylinderCollider::height);
  describe_trigger(d);
}

std::optional<Shape> CylinderCollider::make_shape(const Vec3& scale) const {
  // Unlike a capsule, a cylinder of height 0 gives no shape.
  return sized(CylinderShape{radius, height}, scale, "radius and height must be positive; the cylinder is left out");
}

}  // namespace tr
