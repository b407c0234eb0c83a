#include "platform/physics/CylinderCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ErrorReport.h"

namespace tr {

void CylinderCollider::describe(Describe<CylinderCollider>& d) {
  d.name("CylinderCollider");
  d.field("center", &CylinderCollider::center);
  d.field("radius", &CylinderCollider::radius);
  d.field("height", &CylinderCollider::height);
  d.field("is_trigger", &CylinderCollider::is_trigger);
}

std::optional<Shape> CylinderCollider::make_shape(const Vec3& scale) const {
  const float r = radius * std::max(std::abs(scale.x), std::abs(scale.z));
  const float h = height * std::abs(scale.y);
  if (!(r > 0.0F) || !(h > 0.0F) || !std::isfinite(r) || !std::isfinite(h)) {
    report_error("CylinderCollider", object().path(), ": radius and height must be positive; the cylinder is left out");
    return std::nullopt;
  }
  return CylinderShape{r, h};
}

}  // namespace tr
