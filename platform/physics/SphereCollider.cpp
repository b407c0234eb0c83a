/*
 * Lists a sphere collider's fields and builds its shape, handing the radius, scale and rejection
 * message to sized(), which may yield no shape.
 */
#include "platform/physics/SphereCollider.h"

namespace tr {

void SphereCollider::describe(Describe<SphereCollider>& d) {
  d.name("SphereCollider");
  describe_center(d);
  d.field("radius", &SphereCollider::radius);
  describe_trigger(d);
}

std::optional<Shape> SphereCollider::make_shape(const Vec3& scale) const {
  return sized(SphereShape{radius}, scale, "radius must be positive; the sphere is left out");
}

}  // namespace tr
