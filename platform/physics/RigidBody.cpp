#include "platform/physics/RigidBody.h"

namespace tr {

void RigidBody::describe(Describe<RigidBody>& d) {
  d.name("RigidBody");
  d.field("mass", &RigidBody::mass);
  d.field("kinematic", &RigidBody::kinematic_);
  d.field("velocity", &RigidBody::velocity_);
  d.field("angular_velocity", &RigidBody::angular_velocity_);
}

void RigidBody::set_kinematic(bool kinematic) {
  kinematic_ = kinematic;
  if (kinematic) {
    // Frozen where it is.
    velocity_ = Vec3(0.0F);
    angular_velocity_ = Vec3(0.0F);
  }
}

}  // namespace tr
