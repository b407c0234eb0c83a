#include "platform/physics/BoxCollider.h"

#include <cmath>

namespace tr {

void BoxCollider::describe(Describe<BoxCollider>& d) {
  d.name("BoxCollider");
  describe_center(d);
  d.field("size", &BoxCollider::size);
  describe_trigger(d);
}

std::optional<Shape> BoxCollider::make_shape(const Vec3& scale) const {
  const Vec3 half = glm::abs(size * scale) * 0.5F;
  if (!(half.x > 0.0F && half.y > 0.0F && half.z > 0.0F) || !std::isfinite(half.x + half.y + half.z)) {
    return no_shape("size must be positive on every axis; the box is left out");
  }
  return BoxShape{half};
}

}  // namespace tr
