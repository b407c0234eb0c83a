#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/SlotPool.h"

namespace tr {

class PhysicsSystem;
class RigidBody;

// Common base of the collider components (BoxCollider, SphereCollider,
// CapsuleCollider, CylinderCollider, MeshCollider). A collider is one shape on its own scene object,
// carrying that object's tag and layer (read when it joins the world). It belongs to
// the nearest RigidBody on its object or above it; with none above it, it is static
// city geometry. A trigger collider has no contact response and reports bodies that
// enter, stay in and leave it to the on_trigger_* handlers of the components on its
// object and on the other collider's object.
//
// A collider joins the scene's physics world at the next physics step (or line cast)
// after it becomes live, so its fields may be set right after it is added; it leaves at
// once when it is disabled, deactivated or destroyed, ending its trigger contacts
// without an exit. Changing a field of a collider that is in the world takes effect
// with refresh(). Static solid geometry is placed once; static triggers follow their
// object when it moves, and colliders on child objects of a body follow those objects.
class Collider : public Component {
 public:
  ~Collider() override;
  Collider& operator=(const Collider&) = delete;

  // The body this collider is part of, or null (static, or not in a world yet).
  [[nodiscard]] RigidBody* attached_rigidbody() const { return body_; }
  // In the scene's physics world now.
  [[nodiscard]] bool registered() const { return id_.valid(); }
  [[nodiscard]] ColliderId id() const { return id_; }
  // Centre of the collider's volume in world space.
  [[nodiscard]] Vec3 world_center() const;
  // Applies changed fields now: the collider leaves and rejoins the world (contacts
  // end without an exit and start again with an enter).
  void refresh();

  void on_enabled() override;
  void on_disabled() override;

  // The shape in the collider object's frame, sized for that object's world scale
  // (absolute per axis); nullopt after logging why the fields make no shape.
  [[nodiscard]] virtual std::optional<Shape> make_shape(const Vec3& scale) const = 0;
  // Centre of the shape in the object's own (unscaled) frame.
  [[nodiscard]] virtual Vec3 shape_center() const = 0;
  [[nodiscard]] virtual bool trigger() const = 0;

 protected:
  Collider() = default;
  // A copy (template copy) keeps the fields only, never a place in a world.
  Collider(const Collider& other) : Component(other) {}
  // For make_shape: reports why the fields make no shape ("BoxCollider on PATH: why")
  // and gives no shape.
  [[nodiscard]] std::optional<Shape> no_shape(std::string_view why,
                                              SourceLocation where = SourceLocation::current()) const;

 private:
  friend class PhysicsSystem;

  PhysicsSystem* system_ = nullptr;
  ColliderId id_;
  RigidBody* body_ = nullptr;
  SlotHandle slot_;  // its place in its system's collider slots
  bool pending_ = false;
  // Colliders that follow their object: pose at the last check (relative to the body,
  // or world for static triggers).
  glm::mat4 tracked_{1.0F};
  bool tracks_ = false;
};

// The primitive shapes sized for an object's world scale (absolute per axis): a box by
// each axis, a ball by the largest, a capsule and a cylinder (both along Y) by Y for
// their height and by the larger of X and Z for their radius. Nothing when the sized
// shape cannot be built: every size must be finite and above zero, except that a
// capsule's height (end to end, caps included) may be zero.
[[nodiscard]] std::optional<Shape> scaled(const BoxShape& shape, const Vec3& scale);
[[nodiscard]] std::optional<Shape> scaled(const SphereShape& shape, const Vec3& scale);
[[nodiscard]] std::optional<Shape> scaled(const CapsuleShape& shape, const Vec3& scale);
[[nodiscard]] std::optional<Shape> scaled(const CylinderShape& shape, const Vec3& scale);

// The primitive shapes (BoxCollider, SphereCollider, CapsuleCollider, CylinderCollider): each is placed
// around `center` in its object's frame and may be a trigger. Those two fields are
// declared here once; a shape's describe() names them in its list with
// describe_center() and describe_trigger(). Its make_shape() gives sized() its shape
// in the object's own frame.
template <class T>
class PrimitiveColliderOf : public Collider {
 public:
  [[nodiscard]] const TypeInfo& type() const override { return type_of<T>(); }
  [[nodiscard]] Vec3 shape_center() const override { return center; }
  [[nodiscard]] bool trigger() const override { return is_trigger; }

  Vec3 center{0.0F};
  bool is_trigger = false;

 protected:
  static void describe_center(Describe<T>& d) {
    d.field("center", static_cast<Vec3 T::*>(&PrimitiveColliderOf::center));
  }
  static void describe_trigger(Describe<T>& d) {
    d.field("is_trigger", static_cast<bool T::*>(&PrimitiveColliderOf::is_trigger));
  }
  // `unscaled` sized for the object's scale by scaled(); no shape, after reporting
  // `why`, when that gives none.
  template <class S>
  [[nodiscard]] std::optional<Shape> sized(const S& unscaled, const Vec3& scale, std::string_view why,
                                           SourceLocation where = SourceLocation::current()) const {
    std::optional<Shape> shape = scaled(unscaled, scale);
    return shape ? shape : no_shape(why, where);
  }
};

}  // namespace tr
