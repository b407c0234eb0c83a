/*
 * Keeps one joint in the physics world between this object's body and the connected one. Each
 * physics step compares the joint's handle and the two body ids it was made with against the
 * present state, and builds a new joint only when they no longer agree. Disabling the component
 * destroys the joint and clears the handle.
 */
#include "platform/physics/Joint.h"

#include "platform/core/ErrorReport.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace tr {

void Joint::describe(Describe<Joint>& d) {
  d.name("Joint");
  d.field("connected_body", &Joint::connected_body);
  d.field("anchor", &Joint::anchor);
  d.field("axis", &Joint::axis);
  d.field("hinge", &Joint::hinge);
  d.field("swing_limit", &Joint::swing_limit);
  d.field("twist_limit", &Joint::twist_limit);
  d.field("low_limit", &Joint::low_limit);
  d.field("high_limit", &Joint::high_limit);
}

bool Joint::connected() const {
  const RigidBody* own = object().get_component<RigidBody>();
  const PhysicsWorld* world = own != nullptr ? own->world() : nullptr;
  return world != nullptr && world->contains(id_);
}

void Joint::on_physics_step() {
  RigidBody* own = object().get_component<RigidBody>();
  RigidBody* other = connected_body.get();
  if (own == nullptr || other == nullptr || !own->ensure_registered() || !other->ensure_registered()) {
    return;
  }
  PhysicsWorld* world = own->world();
  if (world == nullptr || world != other->world()) {
    return;
  }
  // The ids are compared as well as the handle, so a different connected body, or one that came
  // back under a new id, leads to a rebuild.
  if (world->contains(id_) && a_ == own->id() && b_ == other->id()) {
    return;
  }
  // The old joint goes before id_ is overwritten, since no other handle to it is kept here.
  world->destroy_joint(id_);
  JointDesc desc;
  desc.a = own->id();
  desc.b = other->id();
  desc.kind = hinge ? JointKind::Hinge : JointKind::Cone;
  // The anchor takes the object's full transform, scale included: at scale 2, an anchor 1 along Y
  // lies 2 from the object's origin. The axis below is only rotated, so it keeps its length.
  const Vec3 at = Vec3(object().world_matrix() * glm::vec4(anchor, 1.0F));
  desc.anchor = glm::dvec3(at.x, at.y, at.z);
  desc.axis = object().rotation() * axis;
  desc.swing_limit = glm::radians(swing_limit);
  desc.twist_limit = glm::radians(twist_limit);
  desc.low_limit = glm::radians(low_limit);
  desc.high_limit = glm::radians(high_limit);
  id_ = world->create_joint(desc);
  a_ = desc.a;
  b_ = desc.b;
  if (!id_.valid()) {
    report_error({"Joint", object().path()}, "the joint could not be made; the bodies move apart");
    // Without a connected body the next steps return early, so a failure is reported once and not
    // at every step.
    connected_body = nullptr;
  }
}

void Joint::on_disabled() {
  if (const RigidBody* own = object().get_component<RigidBody>()) {
    if (PhysicsWorld* world = own->world()) {
      world->destroy_joint(id_);
    }
  }
  id_ = {};
}

}  // namespace tr
