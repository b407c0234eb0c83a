#pragma once

#include <optional>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/physics/PhysicsTypes.h"

namespace tr {

class Collider;
class PhysicsSystem;
class PhysicsWorld;

// A rigid body on a scene object: the colliders on its object and on the children
// below it (up to the next RigidBody) make up its shape.
//
// Dynamic bodies are moved by the physics world: after every step the object's pose is
// written from the body. Kinematic bodies ("frozen") are moved only by the game: the
// body follows its object's pose at every step, pushing dynamic bodies aside; clearing
// the flag releases the body as a dynamic one at rest. Moving the object of a dynamic
// body (set_position / set_rotation) or calling teleport() puts the body there without
// a sweep, keeping its velocity.
//
// The body joins the scene's physics world at the next physics step after it becomes
// live and leaves at once when disabled, deactivated or destroyed. Without a physics
// world the body keeps its pose and the values set here.
class RigidBody final : public ComponentOf<RigidBody> {
 public:
  static void describe(Describe<RigidBody>& d);

  RigidBody() = default;
  // A copy (template copy) keeps the fields only, never a place in a world.
  RigidBody(const RigidBody& other);
  RigidBody& operator=(const RigidBody&) = delete;
  ~RigidBody() override;

  [[nodiscard]] bool kinematic() const { return kinematic_; }
  void set_kinematic(bool kinematic);
  // Velocity of the centre of mass, world space, m/s.
  [[nodiscard]] Vec3 velocity() const;
  // Ignored by kinematic bodies.
  void set_velocity(const Vec3& velocity);
  // rad/s, world space.
  [[nodiscard]] Vec3 angular_velocity() const;
  void set_angular_velocity(const Vec3& velocity);
  // World-space force over the next step, at the centre of mass; an impulse at once.
  void add_force(const Vec3& force);
  void add_impulse(const Vec3& impulse);
  // Dynamic bodies fall asleep after resting a while; contacts and forces wake them.
  [[nodiscard]] bool sleeping() const;
  void wake_up();
  // Puts the object and the body at a world pose now (no sweep; velocity kept).
  void teleport(const Vec3& position, const Quat& rotation);
  // Centre of mass in the object's frame: by default the volume-weighted centre of the
  // solid colliders; an override (a low centre for a loaded truck) stays until cleared.
  void set_center_of_mass(std::optional<Vec3> local_center);

  // In the scene's physics world now.
  [[nodiscard]] bool registered() const { return id_.valid(); }
  // Joins the world now if the body is waiting to (so a kit can attach to it within
  // the same step); true when it is in a world afterwards.
  bool ensure_registered();
  [[nodiscard]] BodyId id() const { return id_; }
  // The world the body is in, or null.
  [[nodiscard]] PhysicsWorld* world() const;

  void on_enabled() override;
  void on_disabled() override;

  float mass = 1.0F;           // kg, dynamic bodies
  float drag = 0.0F;           // linear damping, 0..1
  float angular_drag = 0.05F;  // angular damping, 0..1
  float friction = 0.6F;

 private:
  // Both velocity setters: kept for the body's next world, and written to its current one.
  void write_velocity(const Vec3& velocity, bool angular);
  friend class PhysicsSystem;

  bool kinematic_ = false;
  Vec3 velocity_{0.0F};
  Vec3 angular_velocity_{0.0F};
  std::optional<Vec3> center_of_mass_;

  PhysicsSystem* system_ = nullptr;
  BodyId id_;
  bool pending_ = false;
  std::size_t index_ = 0;  // place in the system's list of bodies
  float registered_mass_ = 0.0F;
  // The object's pose as read back after the system last wrote it (dynamic) or pushed
  // it to the body (kinematic); a different pose means the game moved the object.
  Vec3 synced_position_{0.0F};
  Quat synced_rotation_{1.0F, 0.0F, 0.0F, 0.0F};
  std::vector<Collider*> colliders_;
};

}  // namespace tr
