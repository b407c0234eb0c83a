#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

void SphereCollider::describe(Describe<SphereCollider>& d) {
  d.name("SphereCollider");
  d.field("center", &SphereCollider::center);
  d.field("radius", &SphereCollider::radius);
  d.field("is_trigger", &SphereCollider::is_trigger);
}

std::optional<Shape> SphereCollider::make_shape(const Vec3& scale) const {
  const float r = radius * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
  if (!(r > 0.0F) || !std::isfinite(r)) {
    report_error({"SphereCollider", object().path()}, "radius must be positive; the sphere is left out");
    return std::nullopt;
  }
  return SphereShape{r};
}

}  // namespace tr
