#include "platform/traffic/Ragdoll.h"

#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"

namespace tr {

void Ragdoll::describe(Describe<Ragdoll>& d) {
  d.name("Ragdoll");
  d.field("carry", &Ragdoll::carry);
  d.field("lift", &Ragdoll::lift);
  d.field("spin", &Ragdoll::spin);
}

void Ragdoll::on_start() {
  RigidBody* body = object().get_component<RigidBody>();
  if (body == nullptr) {
    return;
  }
  Vec3 push(0.0F);
  if (const VehicleController* vehicle = VehicleController::player.get()) {
    if (const RigidBody* hitter = vehicle->body()) {
      push = hitter->velocity() * carry;
    }
  }
  Vec3 axis = glm::cross(Vec3(0.0F, 1.0F, 0.0F), push);
  axis = glm::length(axis) > 1e-3F ? glm::normalize(axis) : object().right();
  body->set_velocity(push + Vec3(0.0F, lift, 0.0F));
  body->set_angular_velocity(axis * spin);
}

}  // namespace tr
