/*
 * Joins two moving bodies with a hinge or a cone-twist constraint. Each record keeps the joint
 * frame relative to both bodies' origins, which stay fixed when a centre of mass moves; the
 * engine's frames, measured from the centres, are derived from these at creation and again in
 * refresh_joints. Both bodies list the joint's slot, so removal has to clear both lists.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/ErrorReport.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace tr {

using namespace physics_world;  // NOLINT(google-build-using-namespace): this file is the world's own

namespace {

// A frame at `anchor` whose axis `along` (0: X, 2: Z) points along `axis`; the engine's
// cone twists about X and its hinge turns about Z.
btTransform joint_frame(const glm::dvec3& anchor, const glm::vec3& axis, int along) {
  // The axis must not be near zero, which create_joint checks beforehand.
  const btVector3 a = to_bt(glm::normalize(axis));
  // Any vector not parallel to the axis completes the basis.
  const btVector3 helper = std::abs(a.y()) < 0.9 ? btVector3(0, 1, 0) : btVector3(1, 0, 0);
  // The cross product is shorter than 1 unless the two are perpendicular, hence the normalising; v
  // is then already a unit vector. For axis Y the helper is X, giving u = Z and v = X.
  const btVector3 u = helper.cross(a).normalized();
  const btVector3 v = a.cross(u);
  btMatrix3x3 basis;
  // setValue takes rows, so each axis fills a column. Both orders are cyclic turns of a, u, v,
  // which keeps the basis right-handed.
  if (along == 0) {
    basis.setValue(a.x(), u.x(), v.x(), a.y(), u.y(), v.y(), a.z(), u.z(), v.z());
  } else {
    basis.setValue(u.x(), v.x(), a.x(), u.y(), v.y(), a.y(), u.z(), v.z(), a.z());
  }
  return btTransform(basis, to_bt(anchor));
}

// A frame given in a body's origin frame, moved into its centre-of-mass frame.
btTransform in_com(const btTransform& in_origin, const btVector3& com) {
  // With the centre at (0, 1, 0), an anchor at (0, 3, 0) becomes (0, 2, 0).
  return btTransform(btQuaternion::getIdentity(), -com) * in_origin;
}

void set_frames(btTypedConstraint& c, const btTransform& a, const btTransform& b) {
  // The base constraint class has no setFrames, so the type picks the cast.
  if (c.getConstraintType() == CONETWIST_CONSTRAINT_TYPE) {
    static_cast<btConeTwistConstraint&>(c).setFrames(a, b);
  } else if (c.getConstraintType() == HINGE_CONSTRAINT_TYPE) {
    static_cast<btHingeConstraint&>(c).setFrames(a, b);
  }
}

}  // namespace

void PhysicsWorld::Impl::remove_joint(std::uint32_t slot) {
  JointRecord& j = joints[slot];
  // The world holds a bare pointer, so the constraint leaves it before the record frees it.
  world.removeConstraint(j.constraint.get());
  for (const std::uint32_t body : {j.a, j.b}) {
    if (bodies.holds(body)) {
      std::erase(bodies[body].joints, slot);
    }
  }
  joints.remove(slot);
}

void PhysicsWorld::Impl::refresh_joints(const BodyRecord& b) {
  for (const std::uint32_t slot : b.joints) {
    JointRecord& j = joints[slot];
    // Both ends are recomputed, though only one body's centre may have moved.
    set_frames(*j.constraint, in_com(j.in_a, bodies[j.a].com), in_com(j.in_b, bodies[j.b].com));
  }
}

JointId PhysicsWorld::create_joint(const JointDesc& desc) {
  Impl& w = *impl_;
  BodyRecord* a = w.body(desc.a);
  BodyRecord* b = w.body(desc.b);
  // Static bodies fail here as well, having no rigid body to attach to.
  if (a == nullptr || b == nullptr || a == b || !a->rigid || !b->rigid) {
    report_error("physics", "a joint needs two different moving bodies; none made");
    return {};
  }
  const bool finite = is_finite(desc.anchor) && is_finite(desc.axis) && std::isfinite(desc.swing_limit) &&
                      std::isfinite(desc.twist_limit) && std::isfinite(desc.low_limit) &&
                      std::isfinite(desc.high_limit);
  if (!finite || glm::length(desc.axis) < 1e-6F) {
    report_error("physics", "a joint with a zero axis or non-finite values; none made");
    return {};
  }
  const bool hinge = desc.kind == JointKind::Hinge;
  const btTransform frame = joint_frame(desc.anchor, desc.axis, hinge ? 2 : 0);
  const std::uint32_t slot = w.joints.add();
  JointRecord& j = w.joints[slot];
  j.a = desc.a.index - 1;
  j.b = desc.b.index - 1;
  // The frame is in world space at this point; the inverse makes it follow the body.
  j.in_a = w.origin_of(*a).inverse() * frame;
  j.in_b = w.origin_of(*b).inverse() * frame;
  const btTransform fa = in_com(j.in_a, a->com);
  const btTransform fb = in_com(j.in_b, b->com);
  if (hinge) {
    auto constraint = std::make_unique<btHingeConstraint>(*a->rigid, *b->rigid, fa, fb);
    // Limits given in reverse are accepted: low 1 and high -0.5 become -0.5 to 1.
    constraint->setLimit(btScalar(std::min(desc.low_limit, desc.high_limit)),
                         btScalar(std::max(desc.low_limit, desc.high_limit)));
    j.constraint = std::move(constraint);
  } else {
    auto constraint = std::make_unique<btConeTwistConstraint>(*a->rigid, *b->rigid, fa, fb);
    // Both swing directions share one limit, which makes a round cone; an angle of 4 is cut to
    // 3.1, just under half a turn.
    const auto swing = btScalar(std::clamp(desc.swing_limit, 0.0F, 3.1F));
    constraint->setLimit(swing, swing, btScalar(std::clamp(desc.twist_limit, 0.0F, 3.1F)));
    j.constraint = std::move(constraint);
  }
  // The flag turns off collisions between the two joined bodies.
  w.world.addConstraint(j.constraint.get(), true);
  a->joints.push_back(slot);
  b->joints.push_back(slot);
  a->rigid->activate(true);
  b->rigid->activate(true);
  return w.joints.id<JointId>(slot);
}

void PhysicsWorld::destroy_joint(JointId joint) {
  // The handle is checked before its index is used, so a stale one cannot remove a joint that took
  // over the slot.
  if (impl_->joints.find(joint) != nullptr) {
    impl_->remove_joint(joint.index - 1);
  }
}

bool PhysicsWorld::contains(JointId joint) const { return impl_->joints.find(joint) != nullptr; }

std::size_t PhysicsWorld::joint_count() const {
  std::size_t n = 0;
  impl_->joints.for_each([&n](std::uint32_t, const JointRecord&) { ++n; });
  return n;
}

}  // namespace tr
