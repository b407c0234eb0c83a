/*
 * Creates bodies, changes them and keeps each record in step with its engine counterpart. Dynamic
 * and kinematic bodies own a btRigidBody placed by its centre of mass, while callers speak of the
 * body's origin, so poses are converted on the way in and out. A static body has only an origin. A
 * new centre of mass goes through rebuild, which takes the rigid body out of the world, makes a
 * fresh compound, sets the mass, adds the body again and then refreshes its joints. Calls with a
 * handle that finds no body change nothing or return a default.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorldImpl.h"

// Bodies: their records, their mass and compound shape, and the body half of the
// PhysicsWorld interface.

namespace tr {

using namespace physics_world;  // NOLINT(google-build-using-namespace): this file is the world's own

// Works out the inertia from the current compound, so the compound must be in place first. A
// kinematic body gives the engine mass 0, which Bullet treats as immovable, while b.mass keeps the
// real figure for a later switch to dynamic.
void PhysicsWorld::Impl::apply_mass(BodyRecord& b) {
  if (b.kinematic) {
    b.rigid->setMassProps(0, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0, 0, 0);
    if (b.compound->getNumChildShapes() > 0) {
      b.compound->calculateLocalInertia(btScalar(b.mass), inertia);
    } else {
      // With no child shapes there is nothing to measure, and zero inertia would stop the body
      // turning. A solid ball has 2/5 m r², so r = 0.5 gives 0.1 m: a 20 kg body gets 2 on each
      // axis.
      const btScalar i = btScalar(0.1 * b.mass);  // a half-metre ball
      inertia.setValue(i, i, i);
    }
    b.rigid->setMassProps(btScalar(b.mass), inertia);
  }
  // The solver uses the world-space inverse inertia, which setMassProps does not recompute.
  b.rigid->updateInertiaTensor();
}

void PhysicsWorld::Impl::add_body(BodyRecord& b) {
  // setMassProps marks a zero-mass body static, so that flag is cleared along with the old
  // kinematic one. This must come before addRigidBody, which reads the flags to decide on gravity
  // and on which bodies it steps.
  int flags =
      b.rigid->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  }
  b.rigid->setCollisionFlags(flags);
  b.tag.dynamic = !b.kinematic;
  // The same group and mask serve every rigid body; its layers travel in the tag instead.
  world.addRigidBody(b.rigid.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // A kinematic body must stay awake, or the engine could miss the moves it is given. The state is
  // forced because a plain setActivationState cannot leave DISABLE_DEACTIVATION.
  if (b.kinematic || !b.sleep_allowed) {
    b.rigid->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.rigid->forceActivationState(ACTIVE_TAG);
    b.rigid->setDeactivationTime(0);
  }
}

void PhysicsWorld::Impl::rebuild(BodyRecord& b) {
  // Read while b.com still matches the engine's transform; after the centre changes, the old
  // transform would give another origin.
  const btTransform origin = origin_of(b);
  const btVector3 linear = b.rigid->getLinearVelocity();
  const btVector3 angular = b.rigid->getAngularVelocity();
  // The body leaves the world before its shape changes, since the broadphase entry and cached
  // contacts belong to the old shape.
  world.removeRigidBody(b.rigid.get());

  btVector3 com(0, 0, 0);
  if (b.com_override) {
    com = to_bt(*b.com_override);
  } else {
    // The centre is the mean of the solid colliders' positions weighted by volume. Volume 1 at x =
    // 0 and volume 3 at x = 4 give 12 / 4 = 3. With no volume at all it stays at the origin.
    double total = 0.0;
    btVector3 sum(0, 0, 0);
    for (const std::uint32_t slot : b.colliders) {
      const ColliderRecord& c = colliders[slot];
      if (c.enabled && !c.trigger) {
        sum += c.local.getOrigin() * btScalar(c.volume);
        total += c.volume;
      }
    }
    if (total > 0.0) {
      com = sum / btScalar(total);
    }
  }

  auto compound = std::make_unique<btCompoundShape>(false, int(b.colliders.size()));
  // Bullet takes the shape's own origin as the centre of mass, so children are shifted back by it:
  // with the centre at x = 3, a child at x = 4 sits at x = 1.
  const btTransform shift(btQuaternion::getIdentity(), -com);
  b.children.clear();
  b.tag.layers = 0;
  b.tag.collides_with = 0;
  for (const std::uint32_t slot : b.colliders) {
    const ColliderRecord& c = colliders[slot];
    if (!c.enabled || c.trigger) {
      continue;
    }
    compound->addChildShape(shift * c.local, c.shape.get());
    // Entry n must name the collider of compound child n, because line casts turn a child index
    // back into a slot through this list. Skipped colliders therefore enter neither.
    b.children.push_back(slot);
    // The tag holds the union over the children, so a match says only that some child may fit.
    b.tag.layers |= layer_bit(c.layer);
    b.tag.collides_with |= layer_masks[c.layer];
  }
  b.com = com;
  // The rigid body is pointed at the new compound before the assignment below frees the old one.
  b.rigid->setCollisionShape(compound.get());
  b.compound = std::move(compound);
  apply_mass(b);
  // The origin stays where it was and only the centre-of-mass frame moves. Setting the
  // interpolation transform too keeps the shift from being read as kinematic motion.
  const btTransform com_frame = com_from_origin(origin, com);
  b.rigid->setWorldTransform(com_frame);
  b.rigid->setInterpolationWorldTransform(com_frame);
  if (!b.kinematic) {
    b.rigid->setLinearVelocity(linear);
    b.rigid->setAngularVelocity(angular);
  }
  add_body(b);
  // Joint frames are measured from the centre of mass, so this needs the new b.com.
  refresh_joints(b);
}

// --- PhysicsWorld: bodies ---------------------------------------------------------

BodyId PhysicsWorld::create_body(const BodyDesc& desc) {
  Impl& w = *impl_;
  const btTransform origin =
      pose_or_default(desc.position, desc.rotation, "body created at a non-finite position; placed at the origin",
                      "body created with an invalid rotation; using identity");
  double mass = desc.mass;
  // A kinematic body's mass counts once it turns dynamic, so a usable value is stored for each
  // type, but only a dynamic body reports the replacement.
  if (!std::isfinite(mass) || mass <= 0.0) {
    if (desc.type == BodyType::Dynamic) {
      report_error_once("physics", "dynamic body mass ", mass, " is not positive; using 1 kg");
    }
    mass = 1.0;
  }

  const std::uint32_t slot = w.bodies.add();
  BodyRecord& b = w.bodies[slot];
  b.type = desc.type;
  b.kinematic = desc.type == BodyType::Kinematic;
  b.mass = mass;
  b.material = desc.material;
  b.sleep_allowed = desc.sleep_allowed;
  b.tag.body = slot;
  // A static body gets no rigid body; its colliders become collision objects of their own, and
  // b.rigid being null marks this case elsewhere.
  if (desc.type == BodyType::Static) {
    b.tag.kind = ObjectKind::Solid;
    b.origin = origin;
    return w.body_id(slot);
  }

  b.tag.kind = ObjectKind::Body;
  // An empty compound stands in until the first solid collider triggers a rebuild.
  b.compound = std::make_unique<btCompoundShape>(false, 0);
  btRigidBody::btRigidBodyConstructionInfo info(btScalar(mass), nullptr, b.compound.get());
  info.m_friction = btScalar(desc.material.friction);
  info.m_restitution = btScalar(desc.material.restitution);
  info.m_linearDamping = btScalar(std::clamp(desc.linear_damping, 0.0F, 1.0F));
  info.m_angularDamping = btScalar(std::clamp(desc.angular_damping, 0.0F, 1.0F));
  // Without colliders the centre of mass is the origin, so no conversion is needed here.
  info.m_startWorldTransform = origin;
  b.rigid = std::make_unique<btRigidBody>(info);
  // The engine keeps this raw address, so the record must not move while the rigid body is in use.
  b.rigid->setUserPointer(&b.tag);
  w.apply_mass(b);
  if (!b.kinematic && is_finite(desc.linear_velocity)) {
    b.rigid->setLinearVelocity(to_bt(desc.linear_velocity));
  }
  w.add_body(b);
  return w.body_id(slot);
}

void PhysicsWorld::destroy_body(BodyId id) {
  Impl& w = *impl_;
  // The body's collider records are freed after its own record, whose compound shape
  // points at their shapes.
  std::vector<std::uint32_t> owned;
  w.bodies.erase(id, [&w, &owned](std::uint32_t /*slot*/, BodyRecord& b) {
    lose_attachments(b);
    // Copied because remove_joint erases from b.joints, which would upset a loop over the list
    // itself.
    const std::vector<std::uint32_t> joints = b.joints;
    // Constraints refer to both rigid bodies, so they go before this one leaves the world.
    for (const std::uint32_t joint : joints) {
      w.remove_joint(joint);
    }
    if (b.rigid) {
      w.world.removeRigidBody(b.rigid.get());
    }
    owned = b.colliders;
    for (const std::uint32_t slot : owned) {
      w.drop_pairs(slot);
      // Only triggers and the colliders of static bodies have an object; solids of a moving body
      // left with the compound.
      if (w.colliders[slot].object) {
        w.remove_object(w.colliders[slot], slot);
      }
    }
  });
  for (const std::uint32_t slot : owned) {
    w.colliders.remove(slot);
  }
}

bool PhysicsWorld::contains(BodyId body) const { return impl_->body(body) != nullptr; }

// The kinematic flag decides, not the stored type, which set_kinematic leaves alone: a body
// created dynamic and then switched reports Kinematic.
BodyType PhysicsWorld::body_type(BodyId id) const {
  const BodyRecord* b = impl_->body(id);
  if (b == nullptr) {
    return BodyType::Static;
  }
  if (b->type == BodyType::Static) {
    return BodyType::Static;
  }
  return b->kinematic ? BodyType::Kinematic : BodyType::Dynamic;
}

Pose PhysicsWorld::pose(BodyId id) const {
  const BodyRecord* b = impl_->body(id);
  if (b == nullptr) {
    return {};
  }
  const btTransform t = impl_->origin_of(*b);
  return {to_dvec3(t.getOrigin()), to_quat(t.getRotation())};
}

// Teleports the body. Both transforms are set, so the jump yields no derived velocity, and the
// velocity it already had is kept.
void PhysicsWorld::set_pose(BodyId id, const glm::dvec3& position, const glm::quat& rotation) {
  Impl& w = *impl_;
  BodyRecord* b = w.body(id);
  if (b == nullptr) {
    return;
  }
  const std::optional<btTransform> origin = checked_pose(position, rotation, "body pose");
  if (!origin) {
    return;
  }
  if (!b->rigid) {
    b->origin = *origin;
  } else {
    const btTransform com_frame = com_from_origin(*origin, b->com);
    b->rigid->setWorldTransform(com_frame);
    b->rigid->setInterpolationWorldTransform(com_frame);
    b->rigid->activate(true);
    // Refreshes the bounds at once, so that a line cast made before the next step finds the body
    // in its new place.
    w.world.updateSingleAabb(b->rigid.get());
  }
  w.sync_body_objects(*b);
}

// Moves a kinematic body so that others feel it: 0.5 m covered in a 0.02 s step counts as 25 m/s.
// Static and dynamic bodies are simply teleported by set_pose.
void PhysicsWorld::move_kinematic(BodyId id, const glm::dvec3& position, const glm::quat& rotation) {
  Impl& w = *impl_;
  BodyRecord* b = w.body(id);
  if (b == nullptr) {
    return;
  }
  if (!b->rigid || !b->kinematic) {
    set_pose(id, position, rotation);
    return;
  }
  const std::optional<btTransform> target = checked_pose(position, rotation, "kinematic target");
  if (!target) {
    return;
  }
  // Only the current transform moves: the engine derives the body's velocity from
  // the previous one during the step.
  b->rigid->setWorldTransform(com_from_origin(*target, b->com));
  w.world.updateSingleAabb(b->rigid.get());
  w.sync_body_objects(*b);
}

glm::vec3 PhysicsWorld::linear_velocity(BodyId id) const {
  const BodyRecord* b = impl_->body(id);
  return b != nullptr && b->rigid ? to_vec3(b->rigid->getLinearVelocity()) : glm::vec3(0.0F);
}

glm::vec3 PhysicsWorld::angular_velocity(BodyId id) const {
  const BodyRecord* b = impl_->body(id);
  return b != nullptr && b->rigid ? to_vec3(b->rigid->getAngularVelocity()) : glm::vec3(0.0F);
}

// Serves both setters. Kinematic bodies are skipped, as their velocity comes from their movement.
void PhysicsWorld::Impl::set_velocity(BodyId id, const glm::vec3& velocity, bool angular) {
  BodyRecord* b = body(id);
  if (b == nullptr || !b->rigid || b->kinematic) {
    return;
  }
  if (!is_finite(velocity)) {
    report_error_once("physics", "ignored a non-finite ", (angular ? "angular" : "linear"), " velocity");
    return;
  }
  if (angular) {
    b->rigid->setAngularVelocity(to_bt(velocity));
  } else {
    b->rigid->setLinearVelocity(to_bt(velocity));
  }
  // A sleeping body is not integrated, so without this the new velocity would have no effect.
  b->rigid->activate(true);
}

void PhysicsWorld::set_linear_velocity(BodyId id, const glm::vec3& velocity) {
  impl_->set_velocity(id, velocity, false);
}

void PhysicsWorld::set_angular_velocity(BodyId id, const glm::vec3& velocity) {
  impl_->set_velocity(id, velocity, true);
}

namespace {

// A push from outside that is not finite is refused; said once, as it may come every step.
template <typename Vector>
bool pushes(const Vector& v, const char* what) {
  if (is_finite(v)) {
    return true;
  }
  report_error_once("physics", "ignored a non-finite ", what);
  return false;
}

}  // namespace

// The common gate for pushes: null stands for a stale handle, a static body or a kinematic one.
// Callers test it first, so a push on such a body is dropped without a report.
btRigidBody* PhysicsWorld::Impl::dynamic_body(BodyId id) {
  BodyRecord* b = body(id);
  return b != nullptr && b->rigid && !b->kinematic ? b->rigid.get() : nullptr;
}

void PhysicsWorld::add_force(BodyId id, const glm::vec3& force) {
  if (btRigidBody* rigid = impl_->dynamic_body(id); rigid != nullptr && pushes(force, "force")) {
    rigid->applyCentralForce(to_bt(force));
    rigid->activate(true);
  }
}

void PhysicsWorld::add_force_at(BodyId id, const glm::vec3& force, const glm::dvec3& point) {
  if (btRigidBody* rigid = impl_->dynamic_body(id);
      rigid != nullptr && pushes(force, "force") && pushes(point, "force point")) {
    // The engine wants the arm from the centre of mass in world axes. With the centre at (1, 1, 0)
    // and the point at (3, 1, 0) the arm is (2, 0, 0), so a force of 10 along Y adds a torque of
    // 20 about Z.
    rigid->applyForce(to_bt(force), to_bt(point) - rigid->getCenterOfMassPosition());
    rigid->activate(true);
  }
}

void PhysicsWorld::add_impulse(BodyId id, const glm::vec3& impulse) {
  if (btRigidBody* rigid = impl_->dynamic_body(id); rigid != nullptr && pushes(impulse, "impulse")) {
    // Changes the velocity at once by impulse over mass, 20 on 10 kg adding 2 m/s, whereas a force
    // waits for the step.
    rigid->applyCentralImpulse(to_bt(impulse));
    rigid->activate(true);
  }
}

void PhysicsWorld::set_kinematic(BodyId id, bool kinematic) {
  Impl& w = *impl_;
  BodyRecord* b = w.body(id);
  if (b == nullptr) {
    return;
  }
  if (!b->rigid) {
    report_error_once("physics", "a static body cannot change its kinematic flag");
    return;
  }
  if (b->kinematic == kinematic) {
    return;
  }
  const btTransform com_frame = b->rigid->getWorldTransform();
  // The engine sorts a body by its flags when it is added, so the switch happens outside the
  // world.
  w.world.removeRigidBody(b->rigid.get());
  b->kinematic = kinematic;
  w.apply_mass(*b);
  b->rigid->setLinearVelocity(btVector3(0, 0, 0));
  b->rigid->setAngularVelocity(btVector3(0, 0, 0));
  b->rigid->setWorldTransform(com_frame);
  b->rigid->setInterpolationWorldTransform(com_frame);
  // Pushes gathered before the switch must not act after it.
  b->rigid->clearForces();
  w.add_body(*b);
  if (!kinematic) {
    b->rigid->setGravity(w.world.getGravity());
  }
}

bool PhysicsWorld::is_kinematic(BodyId id) const {
  const BodyRecord* b = impl_->body(id);
  return b != nullptr && b->rigid && b->kinematic;
}

bool PhysicsWorld::is_sleeping(BodyId id) const {
  const BodyRecord* b = impl_->body(id);
  if (b == nullptr) {
    return false;
  }
  // A static body counts as asleep, while an unknown one does not.
  return !b->rigid || b->rigid->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::wake(BodyId id) {
  BodyRecord* b = impl_->body(id);
  if (b != nullptr && b->rigid) {
    b->rigid->activate(true);
  }
}

void PhysicsWorld::set_sleep_allowed(BodyId id, bool allowed) {
  BodyRecord* b = impl_->body(id);
  if (b == nullptr || b->sleep_allowed == allowed) {
    return;
  }
  // For a kinematic body the wish is only stored; add_body applies it when the body turns dynamic.
  b->sleep_allowed = allowed;
  if (b->rigid && !b->kinematic) {
    b->rigid->forceActivationState(allowed ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    b->rigid->setDeactivationTime(0);
  }
}

double PhysicsWorld::mass(BodyId id) const {
  const BodyRecord* b = impl_->body(id);
  // Gives the stored mass for a kinematic body, not the engine's 0; a static body reports 0
  // although its record holds a positive figure.
  return b != nullptr && b->type != BodyType::Static ? b->mass : 0.0;
}

void PhysicsWorld::set_mass(BodyId id, double mass) {
  Impl& w = *impl_;
  BodyRecord* b = w.body(id);
  if (b == nullptr || !b->rigid) {
    return;
  }
  if (!std::isfinite(mass) || mass <= 0.0) {
    report_error_once("physics", "ignored body mass ", mass, " (must be positive)");
    return;
  }
  b->mass = mass;
  if (!b->kinematic) {
    w.apply_mass(*b);
    // setGravity stores a force computed from the current mass, so it follows apply_mass: 10 kg at
    // 9.81 gives 98.1 N.
    b->rigid->setGravity(w.world.getGravity());
    b->rigid->activate(true);
  }
}

glm::vec3 PhysicsWorld::center_of_mass(BodyId id) const {
  const BodyRecord* b = impl_->body(id);
  return b != nullptr ? to_vec3(b->com) : glm::vec3(0.0F);
}

void PhysicsWorld::set_center_of_mass(BodyId id, std::optional<glm::vec3> local_center) {
  Impl& w = *impl_;
  BodyRecord* b = w.body(id);
  if (b == nullptr || !b->rigid) {
    return;
  }
  if (local_center && !is_finite(*local_center)) {
    report_error_once("physics", "ignored a non-finite centre of mass");
    return;
  }
  // An empty value drops the override, and rebuild returns to the volume-weighted centre.
  b->com_override = local_center;
  w.rebuild(*b);
}

std::vector<ColliderId> PhysicsWorld::colliders(BodyId id) const {
  std::vector<ColliderId> result;
  if (const BodyRecord* b = impl_->body(id)) {
    for (const std::uint32_t slot : b->colliders) {
      result.push_back(impl_->collider_id(slot));
    }
  }
  return result;
}

}  // namespace tr
