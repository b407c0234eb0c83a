#include "platform/physics/CylinderCollider.h"

#include <cmath>

namespace tr {

void CylinderCollider::describe(Describe<CylinderCollider>& d) {
  d.name("CylinderCollider");
  describe_center(d);
  d.field("radius", &CylinderCollider::radius);
  d.field("height", &CylinderCollider::height);
  describe_trigger(d);
}

std::optional<Shape> CylinderCollider::make_shape(const Vec3& scale) const {
  const auto [r, h] = along_y(radius, height, scale);
  if (!(r > 0.0F) || !(h > 0.0F) || !std::isfinite(r) || !std::isfinite(h)) {
    return no_shape("radius and height must be positive; the cylinder is left out");
  }
  return CylinderShape{r, h};
}

}  // namespace tr
