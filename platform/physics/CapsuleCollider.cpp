#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

void CapsuleCollider::describe(Describe<CapsuleCollider>& d) {
  d.name("CapsuleCollider");
  d.field("center", &CapsuleCollider::center);
  d.field("radius", &CapsuleCollider::radius);
  d.field("height", &CapsuleCollider::height);
  d.field("is_trigger", &CapsuleCollider::is_trigger);
}

std::optional<Shape> CapsuleCollider::make_shape(const Vec3& scale) const {
  const float r = radius * std::max(std::abs(scale.x), std::abs(scale.z));
  const float h = height * std::abs(scale.y);
  if (!(r > 0.0F) || !std::isfinite(r) || !std::isfinite(h) || h < 0.0F) {
    report_error({"CapsuleCollider", object().path()},
                 "radius must be positive and height not negative; the capsule is left out");
    return std::nullopt;
  }
  return CapsuleShape{r, h};
}

}  // namespace tr
