#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/PhysicsTypes.h"

namespace tr {

struct PhysicsWorldInternals;

// The rigid-body world of one loaded city. Bodies and colliders are addressed by
// handles; the runtime's rigid-body and collider components wrap them.
//
// Bodies are dynamic (moved by the simulation), kinematic (moved only by
// move_kinematic / set_pose, pushing dynamic bodies out of their way) or static.
// A body carries any number of colliders, each with a local pose, layer, trigger
// flag, enabled flag and user tag; static colliders without a body make up the
// city itself. The layer matrix decides which layers touch, for contacts and
// triggers alike; line casts take an explicit layer mask instead.
//
// step() advances exactly one fixed step; after it trigger_events() lists that
// step's events. Same inputs give bit-identical results within one build.
//
// Not thread-safe: one thread owns the world. Classes of the physics layer that
// attach to a body (VehicleModel) must not outlive it: they are detached when their
// body or the world is destroyed.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(const WorldSettings& settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  PhysicsWorld(PhysicsWorld&&) = delete;
  PhysicsWorld& operator=(PhysicsWorld&&) = delete;

  // --- Bodies ---------------------------------------------------------------------
  // A dynamic body's mass must be positive (bad values are logged and replaced by
  // 1 kg). Without colliders a body still moves but touches nothing.
  [[nodiscard]] BodyId create_body(const BodyDesc& desc);
  // Destroys the body and its colliders; their trigger contacts end without Exit.
  void destroy_body(BodyId body);
  [[nodiscard]] bool contains(BodyId body) const;
  // Kinematic while the kinematic flag is set. Static for stale handles.
  [[nodiscard]] BodyType body_type(BodyId body) const;

  // Pose of the body's origin (the frame its colliders are placed in).
  [[nodiscard]] Pose pose(BodyId body) const;
  // Teleports: no sweep, no implied velocity; a trigger the body left reports Exit
  // at the next step.
  void set_pose(BodyId body, const glm::dvec3& position, const glm::quat& rotation);
  // For kinematic bodies: the pose they reach during the next step, with the velocity
  // that implies (so they push dynamic bodies). Same as set_pose for other bodies.
  void move_kinematic(BodyId body, const glm::dvec3& position, const glm::quat& rotation);

  // Velocities of the centre of mass, world space. Setting them on kinematic or
  // static bodies does nothing.
  [[nodiscard]] glm::vec3 linear_velocity(BodyId body) const;
  [[nodiscard]] glm::vec3 angular_velocity(BodyId body) const;
  void set_linear_velocity(BodyId body, const glm::vec3& velocity);
  void set_angular_velocity(BodyId body, const glm::vec3& velocity);
  // World-space force for the next step, at the centre of mass or at a world point.
  void add_force(BodyId body, const glm::vec3& force);
  void add_force_at(BodyId body, const glm::vec3& force, const glm::dvec3& point);
  void add_impulse(BodyId body, const glm::vec3& impulse);

  // Setting the flag freezes the body where it is with zero velocity; clearing it
  // releases it as a dynamic body (at rest). Static bodies cannot be made kinematic.
  void set_kinematic(BodyId body, bool kinematic);
  [[nodiscard]] bool is_kinematic(BodyId body) const;

  // Dynamic bodies fall asleep after resting a while; contacts and forces wake them.
  // Static bodies always report sleeping, kinematic ones never sleep.
  [[nodiscard]] bool is_sleeping(BodyId body) const;
  void wake(BodyId body);
  void set_sleep_allowed(BodyId body, bool allowed);

  [[nodiscard]] double mass(BodyId body) const;
  void set_mass(BodyId body, double mass);
  // Body-space centre of mass. By default the volume-weighted centre of the solid
  // colliders; an override (for instance a low centre for a loaded truck) stays until
  // cleared with std::nullopt.
  [[nodiscard]] glm::vec3 center_of_mass(BodyId body) const;
  void set_center_of_mass(BodyId body, std::optional<glm::vec3> local_center);
  [[nodiscard]] std::vector<ColliderId> colliders(BodyId body) const;

  // --- Colliders ------------------------------------------------------------------
  // Returns an invalid handle (and logs why) for bad shapes, for triangle meshes on
  // dynamic or kinematic bodies and for triangle-mesh triggers.
  [[nodiscard]] ColliderId add_collider(BodyId body, const ColliderDesc& desc);
  // Part of the static city; its desc pose is its world pose.
  [[nodiscard]] ColliderId add_static_collider(const ColliderDesc& desc);
  void destroy_collider(ColliderId collider);
  [[nodiscard]] bool contains(ColliderId collider) const;

  void set_collider_enabled(ColliderId collider, bool enabled);
  [[nodiscard]] bool collider_enabled(ColliderId collider) const;
  // Local pose for colliders of bodies, world pose for static colliders.
  void set_collider_pose(ColliderId collider, const glm::dvec3& position, const glm::quat& rotation);
  void set_collider_layer(ColliderId collider, std::uint8_t layer);
  [[nodiscard]] std::uint8_t collider_layer(ColliderId collider) const;
  [[nodiscard]] bool collider_is_trigger(ColliderId collider) const;
  [[nodiscard]] std::uint64_t collider_tag(ColliderId collider) const;
  // Invalid for static colliders and stale handles.
  [[nodiscard]] BodyId collider_body(ColliderId collider) const;

  // --- Joints ---------------------------------------------------------------------
  // Returns an invalid handle (and logs why) for stale or static bodies, a body joined
  // to itself, a zero axis or non-finite values. The two bodies no longer touch each
  // other. Destroying either body destroys its joints; changing a body's colliders
  // keeps the joint where it was on the body.
  [[nodiscard]] JointId create_joint(const JointDesc& desc);
  void destroy_joint(JointId joint);
  [[nodiscard]] bool contains(JointId joint) const;
  [[nodiscard]] std::size_t joint_count() const;

  // --- Layers ---------------------------------------------------------------------
  // Stops (or restores) contacts and trigger events between two layers for the rest of
  // this world's life. Existing contacts end at once, trigger contacts without Exit.
  void ignore_layer_collision(std::uint8_t a, std::uint8_t b, bool ignore = true);
  [[nodiscard]] bool layers_collide(std::uint8_t a, std::uint8_t b) const;
  // Bit mask of the layers that `layer` collides with.
  [[nodiscard]] std::uint32_t colliding_layers(std::uint8_t layer) const;

  // --- Queries --------------------------------------------------------------------
  // Nearest solid collider on a layer in `layer_mask` crossed by the segment; triggers
  // are never hit, nor colliders of `ignored_body`.
  [[nodiscard]] LineHit line_cast(const glm::dvec3& from, const glm::dvec3& to, std::uint32_t layer_mask = kAllLayers,
                                  BodyId ignored_body = {}) const;

  // --- Simulation -----------------------------------------------------------------
  // One fixed step of `dt` seconds (the runtime passes 0.02). Non-positive or
  // non-finite values are logged and ignored.
  void step(double dt);
  // Events of the latest step, sorted by (trigger, other); valid until the next step.
  [[nodiscard]] const std::vector<TriggerEvent>& trigger_events() const;
  [[nodiscard]] std::uint64_t step_count() const;

  [[nodiscard]] glm::vec3 gravity() const;
  void set_gravity(const glm::vec3& gravity);

 private:
  friend struct PhysicsWorldInternals;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tr
