/*
 * Keeps a body's settings on the component and passes changes on to the physics world while the
 * body is registered there. Setters store the value first and then forward it under id_, so one
 * set before joining is still there afterwards; the velocity getters ask the world when there is
 * one and fall back to the stored field. Enabling, disabling and destruction hand over to
 * PhysicsSystem.
 */
#include "platform/physics/RigidBody.h"

#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"

namespace tr {

namespace {

glm::dvec3 to_dvec3(const Vec3& v) { return {double(v.x), double(v.y), double(v.z)}; }

}  // namespace

void RigidBody::describe(Describe<RigidBody>& d) {
  d.name("RigidBody");
  d.field("mass", &RigidBody::mass);
  d.field("kinematic", &RigidBody::kinematic_);
  d.field("velocity", &RigidBody::velocity_);
  d.field("angular_velocity", &RigidBody::angular_velocity_);
  d.field("drag", &RigidBody::drag);
  d.field("angular_drag", &RigidBody::angular_drag);
  d.field("friction", &RigidBody::friction);
}

// system_, id_ and colliders_ are left at their defaults; a copied id_ would let two components
// steer one body.
RigidBody::RigidBody(const RigidBody& other)
    : ComponentOf<RigidBody>(other),
      mass(other.mass),
      drag(other.drag),
      angular_drag(other.angular_drag),
      friction(other.friction),
      kinematic_(other.kinematic_),
      velocity_(other.velocity_),
      angular_velocity_(other.angular_velocity_),
      center_of_mass_(other.center_of_mass_) {}

RigidBody::~RigidBody() { PhysicsSystem::leave(*this); }

// Both tests count: system_ can already be set while the body is still waiting to join.
PhysicsWorld* RigidBody::world() const { return system_ != nullptr && registered() ? &system_->world() : nullptr; }

void RigidBody::set_kinematic(bool kinematic) {
  kinematic_ = kinematic;
  if (kinematic) {
    // Frozen where it is.
    velocity_ = Vec3(0.0F);
    // write_velocity() ignores kinematic bodies, so the setters cannot change these zeros until
    // the flag is cleared.
    angular_velocity_ = Vec3(0.0F);
  }
  if (PhysicsWorld* w = world()) {
    w->set_kinematic(id_, kinematic);
  }
}

Vec3 RigidBody::velocity() const {
  const PhysicsWorld* w = world();
  return w != nullptr ? w->linear_velocity(id_) : velocity_;
}

void RigidBody::set_velocity(const Vec3& velocity) { write_velocity(velocity, false); }

void RigidBody::write_velocity(const Vec3& velocity, bool angular) {
  if (kinematic_) {
    return;
  }
  (angular ? angular_velocity_ : velocity_) = velocity;
  if (PhysicsWorld* w = world()) {
    if (angular) {
      w->set_angular_velocity(id_, velocity);
    } else {
      w->set_linear_velocity(id_, velocity);
    }
  }
}

Vec3 RigidBody::angular_velocity() const {
  const PhysicsWorld* w = world();
  return w != nullptr ? w->angular_velocity(id_) : angular_velocity_;
}

void RigidBody::set_angular_velocity(const Vec3& velocity) { write_velocity(velocity, true); }

void RigidBody::add_force(const Vec3& force) {
  // Forces have no stored field, so a waiting body joins first; if it cannot, the force is
  // dropped.
  if (ensure_registered()) {
    world()->add_force(id_, force);
  }
}

void RigidBody::add_impulse(const Vec3& impulse) {
  if (ensure_registered()) {
    world()->add_impulse(id_, impulse);
  }
}

bool RigidBody::sleeping() const {
  const PhysicsWorld* w = world();
  return w != nullptr && w->is_sleeping(id_);
}

void RigidBody::wake_up() {
  if (PhysicsWorld* w = world()) {
    w->wake(id_);
  }
}

void RigidBody::teleport(const Vec3& position, const Quat& rotation) {
  SceneObject& o = object();
  o.set_position(position);
  o.set_rotation(rotation);
  if (PhysicsWorld* w = world()) {
    w->set_pose(id_, to_dvec3(position), glm::normalize(rotation));
    // Read back from the object rather than taken from the arguments, so a setter that rounds or
    // converts does not make this teleport look like a later move by the game.
    synced_position_ = o.position();
    synced_rotation_ = o.rotation();
  }
}

void RigidBody::set_center_of_mass(std::optional<Vec3> local_center) {
  center_of_mass_ = local_center;
  if (PhysicsWorld* w = world()) {
    w->set_center_of_mass(id_, local_center);
  }
}

bool RigidBody::ensure_registered() {
  if (!registered() && pending_ && system_ != nullptr) {
    system_->sync();
  }
  // Checked again because sync() may leave the body out.
  return registered();
}

void RigidBody::on_enabled() { PhysicsSystem::join(*this); }

void RigidBody::on_disabled() { PhysicsSystem::leave(*this); }

}  // namespace tr
