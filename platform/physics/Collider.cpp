#include "platform/physics/Collider.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsSystem.h"

namespace tr {

Collider::~Collider() {
  if (system_ != nullptr && (registered() || pending_)) {
    system_->remove_collider(*this);
  }
}

Vec3 Collider::world_center() const { return Vec3(object().world_matrix() * glm::vec4(shape_center(), 1.0F)); }

std::optional<Shape> Collider::no_shape(std::string_view why, SourceLocation where) const {
  report_error(ErrorChannel(type().name().c_str(), object().path(), where), why);
  return std::nullopt;
}

void Collider::refresh() {
  if (system_ == nullptr || !active_and_enabled()) {
    return;
  }
  PhysicsSystem* system = system_;
  system->remove_collider(*this);
  system->add_collider(*this);
}

void Collider::on_enabled() {
  if (PhysicsSystem* system = PhysicsSystem::of(object())) {
    system->add_collider(*this);
  }
}

void Collider::on_disabled() {
  if (system_ != nullptr) {
    system_->remove_collider(*this);
  }
}

}  // namespace tr
