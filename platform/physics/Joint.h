#pragma once

#include "platform/core/Reflection.h"
#include "platform/physics/PhysicsTypes.h"

namespace tr {

class RigidBody;

// Joins the RigidBody on its object to `connected_body` at `anchor` (in the object's
// own frame), the way a ragdoll's limbs hang together: both bodies keep the pose they
// have when the joint is made as its rest pose and may turn about the anchor within
// the limits (degrees). A cone joint (a shoulder, a hip, the neck) swings off `axis` by
// up to `swing_limit` and twists about it by up to `twist_limit`; a hinge (a knee, an
// elbow) turns about `axis` only, from `low_limit` to `high_limit`. The two bodies no
// longer touch each other.
//
// The joint is made at the first physics step both bodies are in the world, and made
// again when a body left and came back; it goes when the component stops being live.
class Joint final : public ComponentOf<Joint> {
 public:
  static void describe(Describe<Joint>& d);

  // In the physics world now.
  [[nodiscard]] bool connected() const;

  void on_physics_step() override;
  void on_disabled() override;

  Ref<RigidBody> connected_body;
  Vec3 anchor{0.0F};
  Vec3 axis{0.0F, 1.0F, 0.0F};  // in the object's own frame
  bool hinge = false;
  float swing_limit = 45.0F;
  float twist_limit = 20.0F;
  float low_limit = 0.0F;
  float high_limit = 90.0F;

 private:
  JointId id_;
  BodyId a_;
  BodyId b_;
};

}  // namespace tr
