#pragma once

// For the files of PhysicsWorld only (PhysicsWorld.cpp: the world, its layers and its
// step; PhysicsBodies.cpp; PhysicsColliders.cpp; PhysicsShapes.cpp; PhysicsTriggers.cpp;
// PhysicsQueries.cpp): the records behind the handles, the tags the engine's objects
// carry, and the world's private state. Engine headers are included here, so nothing
// outside the physics layer's .cpp files may include this one.

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/physics/PhysicsConversions.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldInternals.h"
#include "platform/physics/SlotPool.h"

namespace tr {
namespace physics_world {

inline constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// A usable rotation, or nothing for non-finite or zero quaternions.
inline std::optional<glm::quat> clean_rotation(const glm::quat& q) {
  const float length_squared = glm::dot(q, q);
  if (!std::isfinite(length_squared) || length_squared < 1e-12F) {
    return std::nullopt;
  }
  return glm::normalize(q);
}

// Origin of a body from the engine's centre-of-mass frame and back.
inline btTransform origin_from_com(const btTransform& com_frame, const btVector3& com) {
  btTransform t = com_frame;
  t.setOrigin(com_frame.getOrigin() - com_frame.getBasis() * com);
  return t;
}
inline btTransform com_from_origin(const btTransform& origin, const btVector3& com) {
  btTransform t = origin;
  t.setOrigin(origin(com));
  return t;
}

// The engine transform of a pose; nothing (logged as an ignored non-finite `what`)
// when the position is not finite or the rotation not usable.
[[nodiscard]] std::optional<btTransform> checked_pose(const glm::dvec3& position, const glm::quat& rotation,
                                                      const char* what);

// The engine transform of a new record's pose: the origin for a non-finite position and
// identity for an unusable rotation, each logged with the message given.
[[nodiscard]] btTransform pose_or_default(const glm::dvec3& position, const glm::quat& rotation,
                                          const char* bad_position, const char* bad_rotation);

// --- Object tags ----------------------------------------------------------------

enum class ObjectKind : std::uint8_t {
  Body,     // the engine body of a dynamic or kinematic body (all its solid colliders)
  Solid,    // a static collider, or one collider of a static body
  Trigger,  // a trigger collider, on a body or not
};

// Every engine collision object of a world points at one of these: what it is, which
// records it belongs to and which layers it carries.
struct ObjectTag {
  ObjectKind kind = ObjectKind::Solid;
  std::uint32_t body = kNone;
  std::uint32_t collider = kNone;
  std::uint32_t layers = 0;         // layer bits of the solid colliders it carries
  std::uint32_t collides_with = 0;  // layers those collide with
  bool dynamic = false;             // Body simulated as dynamic right now
};

inline const ObjectTag* tag_of(const btCollisionObject* object) {
  return static_cast<const ObjectTag*>(object->getUserPointer());
}
inline const ObjectTag* tag_of(const btBroadphaseProxy* proxy) {
  return tag_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

// Whether the engine may pair two collision objects: never two triggers, a trigger only
// with another body's solids on a layer it meets, contacts only with a dynamic side.
[[nodiscard]] bool pair_allowed(const ObjectTag& a, const ObjectTag& b);

// Shapes of solid colliders carry their layer (user index) and their world's layer
// matrix (user pointer), so that pairs of compound children are filtered by layer too;
// the engine offers one process-wide hook for that. Shapes of other worlds have no
// user pointer and always pass.
[[nodiscard]] bool child_shapes_collide(const btCollisionShape* a, const btCollisionShape* b);

struct OverlapFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
    const ObjectTag* a = tag_of(proxy0);
    const ObjectTag* b = tag_of(proxy1);
    return a != nullptr && b != nullptr && pair_allowed(*a, *b);
  }
};

// Trigger overlaps are tested on the real shapes after each step (see
// evaluate_triggers), so the solver's narrow phase never needs trigger pairs.
class Dispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;

  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (a->getInternalType() == btCollisionObject::CO_GHOST_OBJECT ||
        b->getInternalType() == btCollisionObject::CO_GHOST_OBJECT) {
      return false;
    }
    return btCollisionDispatcher::needsCollision(a, b);
  }
};

// True when two convex shapes overlap, from the engine's GJK on the shapes
// themselves (the distance is between the shapes' cores, which their margins
// round out).
[[nodiscard]] bool convex_overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                                  const btTransform& tb);

// --- Records --------------------------------------------------------------------

// Storage of a triangle mesh; the engine's mesh shape reads it in place.
struct MeshData {
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  btTriangleIndexVertexArray array;
};

struct ColliderRecord {
  std::uint32_t body = kNone;
  std::unique_ptr<MeshData> mesh;
  std::unique_ptr<btCollisionShape> shape;
  btTransform local = btTransform::getIdentity();
  std::uint8_t layer = 0;
  bool trigger = false;
  bool enabled = true;
  std::uint64_t user_tag = 0;
  double volume = 0.0;
  // Static solids and triggers have their own engine object; solid colliders of
  // moving bodies are children of the body's compound shape instead.
  std::unique_ptr<btCollisionObject> object;
  ObjectTag tag;
  bool in_world = false;
};

struct BodyRecord {
  BodyType type = BodyType::Dynamic;  // as created
  bool kinematic = false;             // simulated as kinematic right now
  double mass = 1.0;
  PhysicsMaterial material;
  bool sleep_allowed = true;
  btTransform origin = btTransform::getIdentity();  // static bodies; moving ones ask the engine
  btVector3 com{0, 0, 0};
  std::optional<glm::vec3> com_override;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rigid;
  ObjectTag tag;
  std::vector<std::uint32_t> colliders;
  std::vector<std::uint32_t> children;  // compound child index -> collider slot
  std::vector<BodyAttachment*> attachments;
  std::vector<std::uint32_t> joints;  // slots of the joints it takes part in
};

// A joint and where it sits on each body, in the frame of the body's origin (so a
// change of centre of mass can move the engine's frames along).
struct JointRecord {
  std::uint32_t a = kNone;
  std::uint32_t b = kNone;
  btTransform in_a = btTransform::getIdentity();
  btTransform in_b = btTransform::getIdentity();
  std::unique_ptr<btTypedConstraint> constraint;
};

// A (trigger, other) overlap, by collider slot.
struct PairKey {
  std::uint32_t trigger = 0;
  std::uint32_t other = 0;
  friend constexpr auto operator<=>(const PairKey&, const PairKey&) = default;
};

// Tells the body's attachments it is gone and forgets them.
void lose_attachments(BodyRecord& b);

[[nodiscard]] double shape_volume(const Shape& shape);
// Builds the engine shape of a collider (and the storage of a triangle mesh), or
// returns null with `error` set.
[[nodiscard]] std::unique_ptr<btCollisionShape> make_shape(const Shape& shape, bool trigger,
                                                           std::unique_ptr<MeshData>& mesh, std::string& error);

}  // namespace physics_world

// --- Impl -----------------------------------------------------------------------

struct PhysicsWorld::Impl {
  explicit Impl(const WorldSettings& settings);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Engine objects first: they are destroyed after the records that live in them.
  physics_world::OverlapFilter filter;
  btGhostPairCallback ghost_pairs;
  btDefaultCollisionConfiguration config;
  physics_world::Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::array<std::uint32_t, kPhysicsLayerCount> layer_masks{};
  SlotPool<physics_world::BodyRecord> bodies;
  SlotPool<physics_world::ColliderRecord> colliders;
  SlotPool<physics_world::JointRecord> joints;
  std::vector<std::uint32_t> triggers;  // slots of triggers in the engine world, ascending

  std::vector<physics_world::PairKey> previous_pairs;
  std::vector<physics_world::PairKey> current_pairs;
  std::vector<TriggerEvent> events;
  std::uint64_t steps = 0;

  // --- Handles ---
  physics_world::BodyRecord* body(BodyId id) { return bodies.find(id); }
  const physics_world::BodyRecord* body(BodyId id) const { return bodies.find(id); }
  physics_world::ColliderRecord* collider(ColliderId id) { return colliders.find(id); }
  const physics_world::ColliderRecord* collider(ColliderId id) const { return colliders.find(id); }
  [[nodiscard]] BodyId body_id(std::uint32_t slot) const { return bodies.id<BodyId>(slot); }
  [[nodiscard]] ColliderId collider_id(std::uint32_t slot) const { return colliders.id<ColliderId>(slot); }

  [[nodiscard]] bool layers_collide(std::uint8_t a, std::uint8_t b) const {
    return a < kPhysicsLayerCount && (layer_masks[a] & layer_bit(b)) != 0;
  }

  // --- Poses ---
  [[nodiscard]] btTransform origin_of(const physics_world::BodyRecord& b) const {
    return b.rigid ? physics_world::origin_from_com(b.rigid->getWorldTransform(), b.com) : b.origin;
  }
  [[nodiscard]] btTransform collider_world_transform(const physics_world::ColliderRecord& c) const {
    if (c.body == physics_world::kNone) {
      return c.local;
    }
    return origin_of(bodies[c.body]) * c.local;
  }
  void place_object(physics_world::ColliderRecord& c);
  // Triggers on moving bodies follow them by hand.
  void sync_body_objects(const physics_world::BodyRecord& b);

  // --- Engine membership ---
  void add_object(physics_world::ColliderRecord& c, std::uint32_t slot);
  void remove_object(physics_world::ColliderRecord& c, std::uint32_t slot);

  // Mass and inertia of a moving body from its record (none while kinematic).
  void apply_mass(physics_world::BodyRecord& b);
  // Puts a moving body's engine object into the world, with its flags and sleep state.
  void add_body(physics_world::BodyRecord& b);
  // Rebuilds a moving body's compound from its enabled solid colliders (and its
  // centre of mass and inertia from them), keeping its origin pose and velocity.
  void rebuild(physics_world::BodyRecord& b);

  // Ends trigger contacts of a collider without an Exit.
  void drop_pairs(std::uint32_t slot);
  void drop_pairs_of_ignored_layers();

  // Refreshes the layer bits of every tag after the matrix changed.
  void retag_all();

  // Puts everything back into the broadphase so pairs newly allowed by the layer
  // matrix are found even between objects that never move.
  void readd_everything();

  // Drops cached broadphase pairs the filter no longer allows.
  void purge_disallowed_pairs();

  // The engine body of a body the simulation moves (dynamic, not kinematic); null
  // otherwise, and for stale handles.
  [[nodiscard]] btRigidBody* dynamic_body(BodyId id);
  // Sets the linear or angular velocity of a dynamic body; non-finite ones are logged
  // and ignored.
  void set_velocity(BodyId id, const glm::vec3& velocity, bool angular);

  // Takes a joint out of the engine world and off its bodies, and frees it.
  void remove_joint(std::uint32_t slot);
  // Moves the engine frames of the body's joints to its current centre of mass.
  void refresh_joints(const physics_world::BodyRecord& b);

  ColliderId create_collider(const ColliderDesc& desc, std::uint32_t body_slot);
  void release_attachments();
  void evaluate_triggers();
  [[nodiscard]] LineHit line_cast(const btVector3& from, const btVector3& to, std::uint32_t mask,
                                  std::uint32_t ignored_body) const;
};

}  // namespace tr
