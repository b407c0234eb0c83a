#pragma once

#include <compare>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <variant>
#include <vector>

// Value types of the physics layer's handle-based API. The world is Y-up, in metres,
// kilograms and seconds; a body's forward axis is +Z and its right axis +X, as for
// scene objects.

namespace tr {

inline constexpr int kPhysicsLayerCount = 32;
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFU;

[[nodiscard]] constexpr std::uint32_t layer_bit(std::uint8_t layer) {
  return layer < kPhysicsLayerCount ? (1U << layer) : 0U;
}

// Handles. A default-constructed handle names nothing; a handle whose object was
// destroyed stays stale forever (slots are reused with a new generation), so
// calls with it are harmless no-ops and queries return the documented defaults.
struct BodyId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  [[nodiscard]] constexpr bool valid() const { return index != 0; }
  friend constexpr auto operator<=>(const BodyId&, const BodyId&) = default;
};

struct ColliderId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  [[nodiscard]] constexpr bool valid() const { return index != 0; }
  friend constexpr auto operator<=>(const ColliderId&, const ColliderId&) = default;
};

struct JointId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  [[nodiscard]] constexpr bool valid() const { return index != 0; }
  friend constexpr auto operator<=>(const JointId&, const JointId&) = default;
};

enum class BodyType : std::uint8_t { Static, Kinematic, Dynamic };

struct Pose {
  glm::dvec3 position{0.0};
  glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
};

// Shapes, in the collider's own frame.
struct BoxShape {
  glm::vec3 half_extents{0.5F};
};
struct SphereShape {
  float radius = 0.5F;
};
// Along the collider's Y axis; `height` is end to end including both caps (a height
// below two radii gives a sphere).
struct CapsuleShape {
  float radius = 0.5F;
  float height = 2.0F;
};
// Along the collider's Y axis, flat-ended: `height` end to end.
struct CylinderShape {
  float radius = 0.5F;
  float height = 1.0F;
};
// Static geometry only (the city ground and roads): colliders of static bodies or
// static colliders. Triangles are index triples into `vertices`.
struct MeshShape {
  std::vector<glm::vec3> vertices;
  std::vector<std::uint32_t> indices;
};
using Shape = std::variant<BoxShape, SphereShape, CapsuleShape, CylinderShape, MeshShape>;

// Contact properties of a surface (not the render Material).
struct PhysicsMaterial {
  float friction = 0.6F;
  float restitution = 0.0F;
};

struct ColliderDesc {
  Shape shape = BoxShape{};
  // Relative to the body's origin; for a static collider (no body) this is its
  // world pose.
  glm::dvec3 position{0.0};
  glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
  std::uint8_t layer = 0;  // 0..31
  // A trigger has no contact response; it reports overlaps as TriggerEvents.
  bool is_trigger = false;
  bool enabled = true;
  // Opaque to the physics layer; the runtime maps it back to its scene object.
  std::uint64_t user_tag = 0;
  // Used by static colliders; colliders of bodies share their body's material.
  PhysicsMaterial material{};
};

struct BodyDesc {
  BodyType type = BodyType::Dynamic;
  double mass = 1.0;  // dynamic bodies; ignored otherwise
  glm::dvec3 position{0.0};
  glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
  glm::vec3 linear_velocity{0.0F};
  float linear_damping = 0.0F;
  float angular_damping = 0.05F;
  PhysicsMaterial material{};
  bool sleep_allowed = true;
};

// Trigger events of one step, for each (trigger collider, other collider) pair:
//  - Enter on the first step the two overlap (no Stay in that step), Stay on every
//    following step they still overlap, Exit on the first step they do not;
//  - the other side is a collider of a dynamic or kinematic body; static geometry
//    and other triggers never produce events, nor do colliders of the trigger's own
//    body;
//  - a pair ends without an Exit when either collider is disabled or destroyed (or
//    its body is), or when its layers stop colliding; if it becomes eligible again
//    while still overlapping, Enter is sent again.
// Overlap is decided on the real shapes, not their bounds.
enum class TriggerPhase : std::uint8_t { Enter, Stay, Exit };

struct TriggerEvent {
  TriggerPhase phase = TriggerPhase::Enter;
  ColliderId trigger;
  ColliderId other;

  friend constexpr bool operator==(const TriggerEvent&, const TriggerEvent&) = default;
};

struct LineHit {
  bool hit = false;
  glm::dvec3 point{0.0};
  glm::vec3 normal{0.0F};
  double distance = 0.0;  // from the start of the line
  ColliderId collider;
  BodyId body;  // invalid for static colliders
};

// How a joint lets its two bodies turn about the anchor they share.
enum class JointKind : std::uint8_t {
  // A shoulder or a hip: swings off `axis` by up to `swing_limit` in any direction and
  // twists about it by up to `twist_limit` either way.
  Cone,
  // A knee or an elbow: turns about `axis` only, from `low_limit` to `high_limit`.
  Hinge,
};

// A joint between two moving bodies, described in world space as they stand when it is
// made: that relative pose is the joint's rest pose. Angles in radians.
struct JointDesc {
  BodyId a;
  BodyId b;
  JointKind kind = JointKind::Cone;
  glm::dvec3 anchor{0.0};
  glm::vec3 axis{0.0F, 1.0F, 0.0F};
  float swing_limit = 0.7F;
  float twist_limit = 0.3F;
  float low_limit = 0.0F;
  float high_limit = 1.5F;
};

struct WorldSettings {
  glm::vec3 gravity{0.0F, -9.81F, 0.0F};
};

}  // namespace tr
