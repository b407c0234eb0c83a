#include "platform/physics/BoxCollider.h"

#include <cmath>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

void BoxCollider::describe(Describe<BoxCollider>& d) {
  d.name("BoxCollider");
  d.field("center", &BoxCollider::center);
  d.field("size", &BoxCollider::size);
  d.field("is_trigger", &BoxCollider::is_trigger);
}

std::optional<Shape> BoxCollider::make_shape(const Vec3& scale) const {
  const Vec3 half = glm::abs(size * scale) * 0.5F;
  if (!(half.x > 0.0F && half.y > 0.0F && half.z > 0.0F) || !std::isfinite(half.x + half.y + half.z)) {
    report_error({"BoxCollider", object().path()}, "size must be positive on every axis; the box is left out");
    return std::nullopt;
  }
  return BoxShape{half};
}

}  // namespace tr
