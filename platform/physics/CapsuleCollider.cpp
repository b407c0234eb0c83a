#include "platform/physics/CapsuleCollider.h"

#include <cmath>

namespace tr {

void CapsuleCollider::describe(Describe<CapsuleCollider>& d) {
  d.name("CapsuleCollider");
  describe_center(d);
  d.field("radius", &CapsuleCollider::radius);
  d.field("height", &CapsuleCollider::height);
  describe_trigger(d);
}

std::optional<Shape> CapsuleCollider::make_shape(const Vec3& scale) const {
  const auto [r, h] = along_y(radius, height, scale);
  if (!(r > 0.0F) || !std::isfinite(r) || !std::isfinite(h) || h < 0.0F) {
    return no_shape("radius must be positive and height not negative; the capsule is left out");
  }
  return CapsuleShape{r, h};
}

}  // namespace tr
