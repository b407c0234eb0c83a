#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace tr {

void SphereCollider::describe(Describe<SphereCollider>& d) {
  d.name("SphereCollider");
  describe_center(d);
  d.field("radius", &SphereCollider::radius);
  describe_trigger(d);
}

std::optional<Shape> SphereCollider::make_shape(const Vec3& scale) const {
  const float r = radius * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
  if (!(r > 0.0F) || !std::isfinite(r)) {
    return no_shape("radius must be positive; the sphere is left out");
  }
  return SphereShape{r};
}

}  // namespace tr
