/*
 * Sizes the primitive shapes for an object's scale and ties a collider's time in the physics world
 * to its component's life. Enabling joins it to the physics system; disabling and destruction both
 * take it out. A refresh removes and adds it again, which is how changed fields reach the world.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsSystem.h"

namespace tr {

namespace {

bool positive(float size) { return size > 0.0F && std::isfinite(size); }

// The radius and the height of a shape along the object's Y axis.
std::pair<float, float> along_y(float radius, float height, const Vec3& scale) {
  // Scale (2, 3, -4) turns radius 0.5 and height 2 into radius 2 and height 6.
  return {radius * std::max(std::abs(scale.x), std::abs(scale.z)), height * std::abs(scale.y)};
}

}  // namespace

std::optional<Shape> scaled(const BoxShape& shape, const Vec3& scale) {
  const Vec3 half = glm::abs(shape.half_extents * scale);
  // The comparison is negated so that a NaN extent, for which every comparison is false, is
  // refused too.
  if (!(half.x > 0.0F && half.y > 0.0F && half.z > 0.0F) || !std::isfinite(half.x + half.y + half.z)) {
    return std::nullopt;
  }
  return BoxShape{half};
}

std::optional<Shape> scaled(const SphereShape& shape, const Vec3& scale) {
  const float r = shape.radius * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
  return positive(r) ? std::optional<Shape>(SphereShape{r}) : std::nullopt;
}

std::optional<Shape> scaled(const CapsuleShape& shape, const Vec3& scale) {
  const auto [r, h] = along_y(shape.radius, shape.height, scale);
  return positive(r) && std::isfinite(h) && h >= 0.0F ? std::optional<Shape>(CapsuleShape{r, h}) : std::nullopt;
}

std::optional<Shape> scaled(const CylinderShape& shape, const Vec3& scale) {
  const auto [r, h] = along_y(shape.radius, shape.height, scale);
  return positive(r) && positive(h) ? std::optional<Shape>(CylinderShape{r, h}) : std::nullopt;
}

Collider::~Collider() { PhysicsSystem::leave(*this); }

// The w of 1 makes the matrix's translation apply to the centre.
Vec3 Collider::world_center() const { return Vec3(object().world_matrix() * glm::vec4(shape_center(), 1.0F)); }

std::optional<Shape> Collider::no_shape(std::string_view why, SourceLocation where) const {
  report_error(ErrorChannel(type().name().c_str(), object().path(), where), why);
  return std::nullopt;
}

void Collider::refresh() {
  // A collider outside the world has nothing to redo, as its shape is made when it joins.
  if (system_ == nullptr || !active_and_enabled()) {
    return;
  }
  // Held in a local so that add() goes to the same system whatever remove() does to system_.
  PhysicsSystem* system = system_;
  system->remove(*this);
  system->add(*this);
}

void Collider::on_enabled() { PhysicsSystem::join(*this); }

void Collider::on_disabled() { PhysicsSystem::leave(*this); }

}  // namespace tr
