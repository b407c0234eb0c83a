#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorldInternals.h"
#include "platform/physics/SlotPool.h"

namespace tr {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
constexpr btScalar kSolidMargin = btScalar(0.04);
constexpr double kPi = 3.14159265358979323846;

// --- Conversions ----------------------------------------------------------------

btVector3 to_bt(const glm::dvec3& v) { return {btScalar(v.x), btScalar(v.y), btScalar(v.z)}; }
btVector3 to_bt(const glm::vec3& v) { return {btScalar(v.x), btScalar(v.y), btScalar(v.z)}; }
btQuaternion to_bt(const glm::quat& q) { return {btScalar(q.x), btScalar(q.y), btScalar(q.z), btScalar(q.w)}; }
glm::dvec3 to_dvec3(const btVector3& v) { return {double(v.x()), double(v.y()), double(v.z())}; }
glm::vec3 to_vec3(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
glm::quat to_quat(const btQuaternion& q) { return {float(q.w()), float(q.x()), float(q.y()), float(q.z())}; }

bool is_finite(const glm::dvec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool is_finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A usable rotation, or nothing for non-finite or zero quaternions.
std::optional<glm::quat> clean_rotation(const glm::quat& q) {
  const float length_squared = glm::dot(q, q);
  if (!std::isfinite(length_squared) || length_squared < 1e-12F) {
    return std::nullopt;
  }
  return glm::normalize(q);
}

// Origin of a body from the engine's centre-of-mass frame and back.
btTransform origin_from_com(const btTransform& com_frame, const btVector3& com) {
  btTransform t = com_frame;
  t.setOrigin(com_frame.getOrigin() - com_frame.getBasis() * com);
  return t;
}
btTransform com_from_origin(const btTransform& origin, const btVector3& com) {
  btTransform t = origin;
  t.setOrigin(origin(com));
  return t;
}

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

const ObjectTag* tag_of(const btCollisionObject* object) {
  return static_cast<const ObjectTag*>(object->getUserPointer());
}
const ObjectTag* tag_of(const btBroadphaseProxy* proxy) {
  return tag_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

bool pair_allowed(const ObjectTag& a, const ObjectTag& b) {
  const bool a_trigger = a.kind == ObjectKind::Trigger;
  const bool b_trigger = b.kind == ObjectKind::Trigger;
  if (a_trigger && b_trigger) {
    return false;
  }
  if (a_trigger || b_trigger) {
    const ObjectTag& trigger = a_trigger ? a : b;
    const ObjectTag& other = a_trigger ? b : a;
    return other.kind == ObjectKind::Body && other.body != trigger.body && (trigger.collides_with & other.layers) != 0;
  }
  // Contacts need a dynamic side: kinematic and static bodies never push each other.
  if (!a.dynamic && !b.dynamic) {
    return false;
  }
  return (a.collides_with & b.layers) != 0;
}

// Shapes of solid colliders carry their layer (user index) and their world's layer
// matrix (user pointer), so that pairs of compound children are filtered by layer too;
// the engine offers one process-wide hook for that. Shapes of other worlds have no
// user pointer and always pass.
bool child_shapes_collide(const btCollisionShape* a, const btCollisionShape* b) {
  const auto* matrix = static_cast<const std::uint32_t*>(a->getUserPointer());
  if (matrix == nullptr || b->getUserPointer() == nullptr) {
    return true;
  }
  const int la = a->getUserIndex();
  const int lb = b->getUserIndex();
  if (la < 0 || la >= kPhysicsLayerCount || lb < 0 || lb >= kPhysicsLayerCount) {
    return true;
  }
  return (matrix[la] & (1U << static_cast<unsigned>(lb))) != 0;
}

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
bool convex_overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
  btGjkEpaSolver2::sResults result;
  const btVector3 guess = tb.getOrigin() - ta.getOrigin();
  if (btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess, result)) {
    return result.distance < a.getMargin() + b.getMargin();
  }
  return result.status == btGjkEpaSolver2::sResults::Penetrating;
}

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
};

// A (trigger, other) overlap, by collider slot.
struct PairKey {
  std::uint32_t trigger = 0;
  std::uint32_t other = 0;
  friend constexpr auto operator<=>(const PairKey&, const PairKey&) = default;
};

double shape_volume(const Shape& shape) {
  return std::visit(
      [](const auto& s) -> double {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, BoxShape>) {
          return 8.0 * double(s.half_extents.x) * double(s.half_extents.y) * double(s.half_extents.z);
        } else if constexpr (std::is_same_v<T, SphereShape>) {
          return 4.0 / 3.0 * kPi * std::pow(double(s.radius), 3.0);
        } else if constexpr (std::is_same_v<T, CapsuleShape>) {
          const double r = s.radius;
          const double cylinder = std::max(0.0, double(s.height) - 2.0 * r);
          return kPi * r * r * cylinder + 4.0 / 3.0 * kPi * r * r * r;
        } else {
          return 0.0;
        }
      },
      shape);
}

// Builds the engine shape of a collider, or returns null with `error` set.
std::unique_ptr<btCollisionShape> make_shape(const Shape& shape, bool trigger, std::unique_ptr<MeshData>& mesh,
                                             std::string& error) {
  if (const auto* box = std::get_if<BoxShape>(&shape)) {
    const glm::vec3& h = box->half_extents;
    if (!is_finite(h) || h.x <= 0.0F || h.y <= 0.0F || h.z <= 0.0F) {
      error = "box half extents must be positive";
      return nullptr;
    }
    auto result = std::make_unique<btBoxShape>(to_bt(h));
    // Triggers keep sharp corners; solids get the engine's usual rounding, never more
    // than a quarter of their thinnest side.
    const btScalar smallest = btScalar(std::min({h.x, h.y, h.z}));
    result->setMargin(trigger ? btScalar(0) : std::min(kSolidMargin, smallest * btScalar(0.25)));
    return result;
  }
  if (const auto* sphere = std::get_if<SphereShape>(&shape)) {
    if (!std::isfinite(sphere->radius) || sphere->radius <= 0.0F) {
      error = "sphere radius must be positive";
      return nullptr;
    }
    return std::make_unique<btSphereShape>(btScalar(sphere->radius));
  }
  if (const auto* capsule = std::get_if<CapsuleShape>(&shape)) {
    if (!std::isfinite(capsule->radius) || capsule->radius <= 0.0F || !std::isfinite(capsule->height)) {
      error = "capsule radius must be positive and its height finite";
      return nullptr;
    }
    const float cylinder = std::max(0.0F, capsule->height - 2.0F * capsule->radius);
    return std::make_unique<btCapsuleShape>(btScalar(capsule->radius), btScalar(cylinder));
  }
  const auto& source = std::get<MeshShape>(shape);
  if (trigger) {
    error = "a trigger cannot be a triangle mesh";
    return nullptr;
  }
  if (source.vertices.empty() || source.indices.empty() || source.indices.size() % 3 != 0) {
    error = "a triangle mesh needs vertices and a whole number of index triples";
    return nullptr;
  }
  if (source.indices.size() > std::size_t(std::numeric_limits<int>::max()) ||
      source.vertices.size() > std::size_t(std::numeric_limits<int>::max())) {
    error = "triangle mesh too large";
    return nullptr;
  }
  for (const std::uint32_t index : source.indices) {
    if (index >= source.vertices.size()) {
      error = "triangle mesh index " + std::to_string(index) + " is past its " +
              std::to_string(source.vertices.size()) + " vertices";
      return nullptr;
    }
  }
  for (const glm::vec3& v : source.vertices) {
    if (!is_finite(v)) {
      error = "triangle mesh has a non-finite vertex";
      return nullptr;
    }
  }
  mesh = std::make_unique<MeshData>();
  mesh->vertices.reserve(source.vertices.size() * 3);
  for (const glm::vec3& v : source.vertices) {
    mesh->vertices.push_back(btScalar(v.x));
    mesh->vertices.push_back(btScalar(v.y));
    mesh->vertices.push_back(btScalar(v.z));
  }
  mesh->indices.assign(source.indices.begin(), source.indices.end());
  btIndexedMesh part;
  part.m_numTriangles = int(mesh->indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
  part.m_triangleIndexStride = int(3 * sizeof(int));
  part.m_numVertices = int(source.vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
  part.m_vertexStride = int(3 * sizeof(btScalar));
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = std::is_same_v<btScalar, double> ? PHY_DOUBLE : PHY_FLOAT;
  mesh->array.addIndexedMesh(part, PHY_INTEGER);
  return std::make_unique<btBvhTriangleMeshShape>(&mesh->array, true, true);
}

}  // namespace

// --- Impl -----------------------------------------------------------------------

struct PhysicsWorld::Impl {
  explicit Impl(const WorldSettings& settings);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Engine objects first: they are destroyed after the records that live in them.
  OverlapFilter filter;
  btGhostPairCallback ghost_pairs;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::array<std::uint32_t, kPhysicsLayerCount> layer_masks{};
  SlotPool<BodyRecord> bodies;
  SlotPool<ColliderRecord> colliders;
  std::vector<std::uint32_t> triggers;  // slots of triggers in the engine world, ascending

  std::vector<PairKey> previous_pairs;
  std::vector<PairKey> current_pairs;
  std::vector<TriggerEvent> events;
  std::uint64_t steps = 0;

  // --- Handles ---
  BodyRecord* body(BodyId id) { return bodies.find(id); }
  const BodyRecord* body(BodyId id) const { return bodies.find(id); }
  ColliderRecord* collider(ColliderId id) { return colliders.find(id); }
  const ColliderRecord* collider(ColliderId id) const { return colliders.find(id); }
  [[nodiscard]] BodyId body_id(std::uint32_t slot) const { return bodies.id<BodyId>(slot); }
  [[nodiscard]] ColliderId collider_id(std::uint32_t slot) const { return colliders.id<ColliderId>(slot); }

  [[nodiscard]] bool layers_collide(std::uint8_t a, std::uint8_t b) const {
    return a < kPhysicsLayerCount && (layer_masks[a] & layer_bit(b)) != 0;
  }

  // --- Poses ---
  [[nodiscard]] btTransform origin_of(const BodyRecord& b) const {
    return b.rigid ? origin_from_com(b.rigid->getWorldTransform(), b.com) : b.origin;
  }
  [[nodiscard]] btTransform collider_world_transform(const ColliderRecord& c) const {
    if (c.body == kNone) {
      return c.local;
    }
    return origin_of(bodies[c.body]) * c.local;
  }
  void place_object(ColliderRecord& c) {
    c.object->setWorldTransform(collider_world_transform(c));
    if (c.in_world) {
      world.updateSingleAabb(c.object.get());
    }
  }
  // Triggers on moving bodies follow them by hand.
  void sync_body_objects(const BodyRecord& b) {
    for (const std::uint32_t slot : b.colliders) {
      ColliderRecord& c = colliders[slot];
      if (c.object) {
        place_object(c);
      }
    }
  }

  // --- Engine membership ---
  void add_object(ColliderRecord& c, std::uint32_t slot) {
    c.object->setWorldTransform(collider_world_transform(c));
    world.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Moved only by hand (place_object), so the per-step bounds update skips them.
    c.object->forceActivationState(ISLAND_SLEEPING);
    c.in_world = true;
    if (c.trigger) {
      triggers.insert(std::lower_bound(triggers.begin(), triggers.end(), slot), slot);
    }
  }
  void remove_object(ColliderRecord& c, std::uint32_t slot) {
    if (!c.in_world) {
      return;
    }
    world.removeCollisionObject(c.object.get());
    c.in_world = false;
    if (c.trigger) {
      const auto it = std::lower_bound(triggers.begin(), triggers.end(), slot);
      if (it != triggers.end() && *it == slot) {
        triggers.erase(it);
      }
    }
  }

  void apply_mass(BodyRecord& b) {
    if (b.kinematic) {
      b.rigid->setMassProps(0, btVector3(0, 0, 0));
    } else {
      btVector3 inertia(0, 0, 0);
      if (b.compound->getNumChildShapes() > 0) {
        b.compound->calculateLocalInertia(btScalar(b.mass), inertia);
      } else {
        const btScalar i = btScalar(0.1 * b.mass);  // a half-metre ball
        inertia.setValue(i, i, i);
      }
      b.rigid->setMassProps(btScalar(b.mass), inertia);
    }
    b.rigid->updateInertiaTensor();
  }

  void add_body(BodyRecord& b) {
    int flags =
        b.rigid->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    b.rigid->setCollisionFlags(flags);
    b.tag.dynamic = !b.kinematic;
    world.addRigidBody(b.rigid.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (b.kinematic || !b.sleep_allowed) {
      b.rigid->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      b.rigid->forceActivationState(ACTIVE_TAG);
      b.rigid->setDeactivationTime(0);
    }
  }

  // Rebuilds a moving body's compound from its enabled solid colliders (and its
  // centre of mass and inertia from them), keeping its origin pose and velocity.
  void rebuild(BodyRecord& b) {
    const btTransform origin = origin_of(b);
    const btVector3 linear = b.rigid->getLinearVelocity();
    const btVector3 angular = b.rigid->getAngularVelocity();
    world.removeRigidBody(b.rigid.get());

    btVector3 com(0, 0, 0);
    if (b.com_override) {
      com = to_bt(*b.com_override);
    } else {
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
      b.children.push_back(slot);
      b.tag.layers |= layer_bit(c.layer);
      b.tag.collides_with |= layer_masks[c.layer];
    }
    b.com = com;
    b.rigid->setCollisionShape(compound.get());
    b.compound = std::move(compound);
    apply_mass(b);
    const btTransform com_frame = com_from_origin(origin, com);
    b.rigid->setWorldTransform(com_frame);
    b.rigid->setInterpolationWorldTransform(com_frame);
    if (!b.kinematic) {
      b.rigid->setLinearVelocity(linear);
      b.rigid->setAngularVelocity(angular);
    }
    add_body(b);
  }

  // Ends trigger contacts of a collider without an Exit.
  void drop_pairs(std::uint32_t slot) {
    std::erase_if(previous_pairs, [slot](const PairKey& p) { return p.trigger == slot || p.other == slot; });
  }
  void drop_pairs_of_ignored_layers() {
    std::erase_if(previous_pairs, [this](const PairKey& p) {
      return !layers_collide(colliders[p.trigger].layer, colliders[p.other].layer);
    });
  }

  // Refreshes the layer bits of every tag after the matrix changed.
  void retag_all() {
    bodies.for_each([this](std::uint32_t, BodyRecord& b) {
      if (!b.rigid) {
        return;
      }
      b.tag.collides_with = 0;
      for (const std::uint32_t slot : b.children) {
        b.tag.collides_with |= layer_masks[colliders[slot].layer];
      }
    });
    colliders.for_each([this](std::uint32_t, ColliderRecord& c) { c.tag.collides_with = layer_masks[c.layer]; });
  }

  // Puts everything back into the broadphase so pairs newly allowed by the layer
  // matrix are found even between objects that never move.
  void readd_everything() {
    bodies.for_each([this](std::uint32_t, BodyRecord& b) {
      if (b.rigid) {
        world.removeRigidBody(b.rigid.get());
        add_body(b);
      }
    });
    colliders.for_each([this](std::uint32_t slot, ColliderRecord& c) {
      if (c.in_world) {
        remove_object(c, slot);
        add_object(c, slot);
      }
    });
  }

  // Drops cached broadphase pairs the filter no longer allows.
  void purge_disallowed_pairs() {
    struct Purge final : btOverlapCallback {
      bool processOverlap(btBroadphasePair& pair) override {
        const ObjectTag* a = tag_of(pair.m_pProxy0);
        const ObjectTag* b = tag_of(pair.m_pProxy1);
        return a == nullptr || b == nullptr || !pair_allowed(*a, *b);
      }
    } purge;
    broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&purge, &dispatcher);
  }

  ColliderId create_collider(const ColliderDesc& desc, std::uint32_t body_slot);
  void release_attachments();
  void evaluate_triggers();
  [[nodiscard]] LineHit line_cast(const btVector3& from, const btVector3& to, std::uint32_t mask,
                                  std::uint32_t ignored_body) const;
};

PhysicsWorld::Impl::Impl(const WorldSettings& settings) {
  layer_masks.fill(kAllLayers);
  gCompoundChildShapePairCallback = &child_shapes_collide;
  gCompoundCompoundChildShapePairCallback = &child_shapes_collide;
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_pairs);
  // Static and hand-moved objects sleep; bounds are recomputed only for what moves.
  world.setForceUpdateAllAabbs(false);
  world.setGravity(to_bt(is_finite(settings.gravity) ? settings.gravity : WorldSettings{}.gravity));
}

void PhysicsWorld::Impl::release_attachments() {
  bodies.for_each([](std::uint32_t, BodyRecord& b) {
    const std::vector<BodyAttachment*> attachments = std::move(b.attachments);
    b.attachments.clear();
    for (BodyAttachment* attachment : attachments) {
      attachment->on_body_lost();
    }
  });
}

PhysicsWorld::Impl::~Impl() {
  btCollisionObjectArray& objects = world.getCollisionObjectArray();
  for (int i = objects.size() - 1; i >= 0; --i) {
    btCollisionObject* object = objects[i];
    if (btRigidBody* rigid = btRigidBody::upcast(object)) {
      world.removeRigidBody(rigid);
    } else {
      world.removeCollisionObject(object);
    }
  }
  // Bodies before colliders: compounds refer to the colliders' shapes.
  bodies.clear();
  colliders.clear();
}

void PhysicsWorld::Impl::evaluate_triggers() {
  current_pairs.clear();
  for (const std::uint32_t trigger_slot : triggers) {
    const ColliderRecord& trigger = colliders[trigger_slot];
    const auto* ghost = static_cast<const btGhostObject*>(trigger.object.get());
    const auto& trigger_shape = *static_cast<const btConvexShape*>(trigger.shape.get());
    const btTransform& trigger_frame = ghost->getWorldTransform();
    for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
      const ObjectTag* other = tag_of(ghost->getOverlappingObject(i));
      if (other == nullptr || other->kind != ObjectKind::Body || other->body == trigger.body) {
        continue;
      }
      const BodyRecord& b = bodies[other->body];
      const btTransform& body_frame = b.rigid->getWorldTransform();
      for (std::size_t child = 0; child < b.children.size(); ++child) {
        const std::uint32_t slot = b.children[child];
        const ColliderRecord& c = colliders[slot];
        if (!layers_collide(trigger.layer, c.layer)) {
          continue;
        }
        const btTransform child_frame = body_frame * b.compound->getChildTransform(int(child));
        if (convex_overlap(trigger_shape, trigger_frame, *static_cast<const btConvexShape*>(c.shape.get()),
                           child_frame)) {
          current_pairs.push_back({trigger_slot, slot});
        }
      }
    }
  }
  std::sort(current_pairs.begin(), current_pairs.end());

  auto emit = [this](TriggerPhase phase, const PairKey& key) {
    events.push_back({phase, collider_id(key.trigger), collider_id(key.other)});
  };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < previous_pairs.size() || j < current_pairs.size()) {
    if (j == current_pairs.size() || (i < previous_pairs.size() && previous_pairs[i] < current_pairs[j])) {
      emit(TriggerPhase::Exit, previous_pairs[i++]);
    } else if (i == previous_pairs.size() || current_pairs[j] < previous_pairs[i]) {
      emit(TriggerPhase::Enter, current_pairs[j++]);
    } else {
      emit(TriggerPhase::Stay, current_pairs[j]);
      ++i;
      ++j;
    }
  }
  previous_pairs.swap(current_pairs);
}

LineHit PhysicsWorld::Impl::line_cast(const btVector3& from, const btVector3& to, std::uint32_t mask,
                                      std::uint32_t ignored_body) const {
  struct Callback final : btCollisionWorld::RayResultCallback {
    const Impl& impl;
    std::uint32_t mask;
    std::uint32_t ignored_body;
    std::uint32_t collider = kNone;
    btVector3 normal{0, 0, 0};

    Callback(const Impl& i, std::uint32_t m, std::uint32_t ignored) : impl(i), mask(m), ignored_body(ignored) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const ObjectTag* tag = tag_of(proxy);
      if (tag == nullptr || tag->kind == ObjectKind::Trigger) {
        return false;
      }
      if (ignored_body != kNone && tag->body == ignored_body) {
        return false;
      }
      return (tag->layers & mask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world) override {
      const ObjectTag* tag = tag_of(result.m_collisionObject);
      std::uint32_t slot = tag->collider;
      if (tag->kind == ObjectKind::Body) {
        // Children of a compound report their index as the triangle index.
        const BodyRecord& b = impl.bodies[tag->body];
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : 0;
        if (child < 0 || std::size_t(child) >= b.children.size()) {
          return m_closestHitFraction;
        }
        slot = b.children[std::size_t(child)];
        if ((layer_bit(impl.colliders[slot].layer) & mask) == 0) {
          return m_closestHitFraction;
        }
      }
      m_closestHitFraction = result.m_hitFraction;
      m_collisionObject = result.m_collisionObject;
      collider = slot;
      normal = normal_in_world ? result.m_hitNormalLocal
                               : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
      return result.m_hitFraction;
    }
  };

  LineHit hit;
  if ((to - from).length2() <= btScalar(0)) {
    return hit;
  }
  Callback callback(*this, mask, ignored_body);
  world.rayTest(from, to, callback);
  if (callback.collider == kNone) {
    return hit;
  }
  const btScalar fraction = callback.m_closestHitFraction;
  hit.hit = true;
  hit.point = to_dvec3(from.lerp(to, fraction));
  hit.distance = double((to - from).length() * fraction);
  hit.normal = to_vec3(callback.normal.length2() > 0 ? callback.normal.normalized() : callback.normal);
  hit.collider = collider_id(callback.collider);
  const std::uint32_t body_slot = colliders[callback.collider].body;
  hit.body = body_slot == kNone ? BodyId{} : body_id(body_slot);
  return hit;
}

// --- PhysicsWorld ---------------------------------------------------------------

PhysicsWorld::PhysicsWorld(const WorldSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}

// Attachments leave while the world is still whole.
PhysicsWorld::~PhysicsWorld() { impl_->release_attachments(); }

BodyId PhysicsWorld::create_body(const BodyDesc& desc) {
  Impl& w = *impl_;
  glm::dvec3 position = desc.position;
  if (!is_finite(position)) {
    log_error("physics: body created at a non-finite position; placed at the origin");
    position = glm::dvec3(0.0);
  }
  std::optional<glm::quat> rotation = clean_rotation(desc.rotation);
  if (!rotation) {
    log_error("physics: body created with an invalid rotation; using identity");
    rotation = glm::quat(1.0F, 0.0F, 0.0F, 0.0F);
  }
  double mass = desc.mass;
  if (!std::isfinite(mass) || mass <= 0.0) {
    if (desc.type == BodyType::Dynamic) {
      log_error("physics: dynamic body mass " + std::to_string(mass) + " is not positive; using 1 kg");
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
  const btTransform origin(to_bt(*rotation), to_bt(position));
  if (desc.type == BodyType::Static) {
    b.tag.kind = ObjectKind::Solid;
    b.origin = origin;
    return w.body_id(slot);
  }

  b.tag.kind = ObjectKind::Body;
  b.compound = std::make_unique<btCompoundShape>(false, 0);
  btRigidBody::btRigidBodyConstructionInfo info(btScalar(mass), nullptr, b.compound.get());
  info.m_friction = btScalar(desc.material.friction);
  info.m_restitution = btScalar(desc.material.restitution);
  info.m_linearDamping = btScalar(std::clamp(desc.linear_damping, 0.0F, 1.0F));
  info.m_angularDamping = btScalar(std::clamp(desc.angular_damping, 0.0F, 1.0F));
  info.m_startWorldTransform = origin;
  b.rigid = std::make_unique<btRigidBody>(info);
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
  BodyRecord* b = w.body(id);
  if (b == nullptr) {
    return;
  }
  const std::vector<BodyAttachment*> attachments = std::move(b->attachments);
  b->attachments.clear();
  for (BodyAttachment* attachment : attachments) {
    attachment->on_body_lost();
  }
  if (b->rigid) {
    w.world.removeRigidBody(b->rigid.get());
  }
  const std::vector<std::uint32_t> owned = b->colliders;
  for (const std::uint32_t slot : owned) {
    w.drop_pairs(slot);
    if (w.colliders[slot].object) {
      w.remove_object(w.colliders[slot], slot);
    }
  }
  w.bodies.remove(id.index - 1);
  for (const std::uint32_t slot : owned) {
    w.colliders.remove(slot);
  }
}

bool PhysicsWorld::contains(BodyId body) const { return impl_->body(body) != nullptr; }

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

void PhysicsWorld::set_pose(BodyId id, const glm::dvec3& position, const glm::quat& rotation) {
  Impl& w = *impl_;
  BodyRecord* b = w.body(id);
  if (b == nullptr) {
    return;
  }
  const std::optional<glm::quat> clean = clean_rotation(rotation);
  if (!is_finite(position) || !clean) {
    log_error("physics: ignored a non-finite body pose");
    return;
  }
  const btTransform origin(to_bt(*clean), to_bt(position));
  if (!b->rigid) {
    b->origin = origin;
  } else {
    const btTransform com_frame = com_from_origin(origin, b->com);
    b->rigid->setWorldTransform(com_frame);
    b->rigid->setInterpolationWorldTransform(com_frame);
    b->rigid->activate(true);
    w.world.updateSingleAabb(b->rigid.get());
  }
  w.sync_body_objects(*b);
}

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
  const std::optional<glm::quat> clean = clean_rotation(rotation);
  if (!is_finite(position) || !clean) {
    log_error("physics: ignored a non-finite kinematic target");
    return;
  }
  // Only the current transform moves: the engine derives the body's velocity from
  // the previous one during the step.
  b->rigid->setWorldTransform(com_from_origin(btTransform(to_bt(*clean), to_bt(position)), b->com));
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

void PhysicsWorld::set_linear_velocity(BodyId id, const glm::vec3& velocity) {
  BodyRecord* b = impl_->body(id);
  if (b == nullptr || !b->rigid || b->kinematic) {
    return;
  }
  if (!is_finite(velocity)) {
    log_error("physics: ignored a non-finite linear velocity");
    return;
  }
  b->rigid->setLinearVelocity(to_bt(velocity));
  b->rigid->activate(true);
}

void PhysicsWorld::set_angular_velocity(BodyId id, const glm::vec3& velocity) {
  BodyRecord* b = impl_->body(id);
  if (b == nullptr || !b->rigid || b->kinematic) {
    return;
  }
  if (!is_finite(velocity)) {
    log_error("physics: ignored a non-finite angular velocity");
    return;
  }
  b->rigid->setAngularVelocity(to_bt(velocity));
  b->rigid->activate(true);
}

void PhysicsWorld::add_force(BodyId id, const glm::vec3& force) {
  BodyRecord* b = impl_->body(id);
  if (b == nullptr || !b->rigid || b->kinematic || !is_finite(force)) {
    return;
  }
  b->rigid->applyCentralForce(to_bt(force));
  b->rigid->activate(true);
}

void PhysicsWorld::add_force_at(BodyId id, const glm::vec3& force, const glm::dvec3& point) {
  BodyRecord* b = impl_->body(id);
  if (b == nullptr || !b->rigid || b->kinematic || !is_finite(force) || !is_finite(point)) {
    return;
  }
  b->rigid->applyForce(to_bt(force), to_bt(point) - b->rigid->getCenterOfMassPosition());
  b->rigid->activate(true);
}

void PhysicsWorld::add_impulse(BodyId id, const glm::vec3& impulse) {
  BodyRecord* b = impl_->body(id);
  if (b == nullptr || !b->rigid || b->kinematic || !is_finite(impulse)) {
    return;
  }
  b->rigid->applyCentralImpulse(to_bt(impulse));
  b->rigid->activate(true);
}

void PhysicsWorld::set_kinematic(BodyId id, bool kinematic) {
  Impl& w = *impl_;
  BodyRecord* b = w.body(id);
  if (b == nullptr) {
    return;
  }
  if (!b->rigid) {
    log_error("physics: a static body cannot change its kinematic flag");
    return;
  }
  if (b->kinematic == kinematic) {
    return;
  }
  const btTransform com_frame = b->rigid->getWorldTransform();
  w.world.removeRigidBody(b->rigid.get());
  b->kinematic = kinematic;
  w.apply_mass(*b);
  b->rigid->setLinearVelocity(btVector3(0, 0, 0));
  b->rigid->setAngularVelocity(btVector3(0, 0, 0));
  b->rigid->setWorldTransform(com_frame);
  b->rigid->setInterpolationWorldTransform(com_frame);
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
  b->sleep_allowed = allowed;
  if (b->rigid && !b->kinematic) {
    b->rigid->forceActivationState(allowed ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    b->rigid->setDeactivationTime(0);
  }
}

double PhysicsWorld::mass(BodyId id) const {
  const BodyRecord* b = impl_->body(id);
  return b != nullptr && b->type != BodyType::Static ? b->mass : 0.0;
}

void PhysicsWorld::set_mass(BodyId id, double mass) {
  Impl& w = *impl_;
  BodyRecord* b = w.body(id);
  if (b == nullptr || !b->rigid) {
    return;
  }
  if (!std::isfinite(mass) || mass <= 0.0) {
    log_error("physics: ignored body mass " + std::to_string(mass) + " (must be positive)");
    return;
  }
  b->mass = mass;
  if (!b->kinematic) {
    w.apply_mass(*b);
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
    log_error("physics: ignored a non-finite centre of mass");
    return;
  }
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

ColliderId PhysicsWorld::add_collider(BodyId id, const ColliderDesc& desc) {
  BodyRecord* b = impl_->body(id);
  if (b == nullptr) {
    log_error("physics: add_collider on a body that does not exist");
    return {};
  }
  if (b->rigid && std::holds_alternative<MeshShape>(desc.shape)) {
    log_error("physics: triangle meshes can only be static; collider refused");
    return {};
  }
  return impl_->create_collider(desc, id.index - 1);
}

ColliderId PhysicsWorld::add_static_collider(const ColliderDesc& desc) { return impl_->create_collider(desc, kNone); }

ColliderId PhysicsWorld::Impl::create_collider(const ColliderDesc& desc, std::uint32_t body_slot) {
  Impl& w = *this;
  std::uint8_t layer = desc.layer;
  if (layer >= kPhysicsLayerCount) {
    log_error("physics: collider layer " + std::to_string(layer) + " is past 31; using layer 0");
    layer = 0;
  }
  glm::dvec3 position = desc.position;
  if (!is_finite(position)) {
    log_error("physics: collider has a non-finite position; using its body's origin");
    position = glm::dvec3(0.0);
  }
  std::optional<glm::quat> rotation = clean_rotation(desc.rotation);
  if (!rotation) {
    log_error("physics: collider has an invalid rotation; using identity");
    rotation = glm::quat(1.0F, 0.0F, 0.0F, 0.0F);
  }
  std::unique_ptr<MeshData> mesh;
  std::string error;
  std::unique_ptr<btCollisionShape> shape = make_shape(desc.shape, desc.is_trigger, mesh, error);
  if (!shape) {
    log_error("physics: collider refused: " + error);
    return {};
  }

  const std::uint32_t slot = w.colliders.add();
  ColliderRecord& c = w.colliders[slot];
  c.body = body_slot;
  c.mesh = std::move(mesh);
  c.shape = std::move(shape);
  c.local = btTransform(to_bt(*rotation), to_bt(position));
  c.layer = layer;
  c.trigger = desc.is_trigger;
  c.enabled = desc.enabled;
  c.user_tag = desc.user_tag;
  c.volume = shape_volume(desc.shape);
  c.shape->setUserIndex(layer);
  c.shape->setUserPointer(w.layer_masks.data());
  c.tag.kind = desc.is_trigger ? ObjectKind::Trigger : ObjectKind::Solid;
  c.tag.body = body_slot;
  c.tag.collider = slot;
  c.tag.layers = layer_bit(layer);
  c.tag.collides_with = w.layer_masks[layer];

  BodyRecord* b = body_slot == kNone ? nullptr : &w.bodies[body_slot];
  if (b != nullptr) {
    b->colliders.push_back(slot);
  }
  if (b != nullptr && b->rigid && !c.trigger) {
    w.rebuild(*b);
    return w.collider_id(slot);
  }

  if (c.trigger) {
    c.object = std::make_unique<btGhostObject>();
    c.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
  } else {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    const PhysicsMaterial& material = b != nullptr ? b->material : desc.material;
    c.object->setFriction(btScalar(material.friction));
    c.object->setRestitution(btScalar(material.restitution));
  }
  c.object->setCollisionShape(c.shape.get());
  c.object->setUserPointer(&c.tag);
  if (c.enabled) {
    w.add_object(c, slot);
  }
  return w.collider_id(slot);
}

void PhysicsWorld::destroy_collider(ColliderId id) {
  Impl& w = *impl_;
  ColliderRecord* c = w.collider(id);
  if (c == nullptr) {
    return;
  }
  const std::uint32_t slot = id.index - 1;
  w.drop_pairs(slot);
  if (c->object) {
    w.remove_object(*c, slot);
  }
  if (c->body != kNone) {
    BodyRecord& b = w.bodies[c->body];
    std::erase(b.colliders, slot);
    if (b.rigid && !c->trigger) {
      w.rebuild(b);
    }
  }
  w.colliders.remove(slot);
}

bool PhysicsWorld::contains(ColliderId collider) const { return impl_->collider(collider) != nullptr; }

void PhysicsWorld::set_collider_enabled(ColliderId id, bool enabled) {
  Impl& w = *impl_;
  ColliderRecord* c = w.collider(id);
  if (c == nullptr || c->enabled == enabled) {
    return;
  }
  const std::uint32_t slot = id.index - 1;
  c->enabled = enabled;
  if (!enabled) {
    w.drop_pairs(slot);
  }
  if (c->object) {
    if (enabled) {
      w.add_object(*c, slot);
    } else {
      w.remove_object(*c, slot);
    }
  } else {
    w.rebuild(w.bodies[c->body]);
  }
}

bool PhysicsWorld::collider_enabled(ColliderId id) const {
  const ColliderRecord* c = impl_->collider(id);
  return c != nullptr && c->enabled;
}

void PhysicsWorld::set_collider_pose(ColliderId id, const glm::dvec3& position, const glm::quat& rotation) {
  Impl& w = *impl_;
  ColliderRecord* c = w.collider(id);
  if (c == nullptr) {
    return;
  }
  const std::optional<glm::quat> clean = clean_rotation(rotation);
  if (!is_finite(position) || !clean) {
    log_error("physics: ignored a non-finite collider pose");
    return;
  }
  c->local = btTransform(to_bt(*clean), to_bt(position));
  if (c->object) {
    w.place_object(*c);
  } else if (c->enabled) {
    w.rebuild(w.bodies[c->body]);
  }
}

void PhysicsWorld::set_collider_layer(ColliderId id, std::uint8_t layer) {
  Impl& w = *impl_;
  ColliderRecord* c = w.collider(id);
  if (c == nullptr || c->layer == layer) {
    return;
  }
  if (layer >= kPhysicsLayerCount) {
    log_error("physics: ignored collider layer " + std::to_string(layer) + " (past 31)");
    return;
  }
  const std::uint32_t slot = id.index - 1;
  c->layer = layer;
  c->shape->setUserIndex(layer);
  c->tag.layers = layer_bit(layer);
  c->tag.collides_with = w.layer_masks[layer];
  w.drop_pairs_of_ignored_layers();
  if (c->object) {
    if (c->in_world) {
      w.remove_object(*c, slot);
      w.add_object(*c, slot);
    }
  } else if (c->enabled) {
    w.rebuild(w.bodies[c->body]);
  }
}

std::uint8_t PhysicsWorld::collider_layer(ColliderId id) const {
  const ColliderRecord* c = impl_->collider(id);
  return c != nullptr ? c->layer : std::uint8_t(0);
}

bool PhysicsWorld::collider_is_trigger(ColliderId id) const {
  const ColliderRecord* c = impl_->collider(id);
  return c != nullptr && c->trigger;
}

std::uint64_t PhysicsWorld::collider_tag(ColliderId id) const {
  const ColliderRecord* c = impl_->collider(id);
  return c != nullptr ? c->user_tag : 0;
}

BodyId PhysicsWorld::collider_body(ColliderId id) const {
  const ColliderRecord* c = impl_->collider(id);
  return c != nullptr && c->body != kNone ? impl_->body_id(c->body) : BodyId{};
}

void PhysicsWorld::ignore_layer_collision(std::uint8_t a, std::uint8_t b, bool ignore) {
  Impl& w = *impl_;
  if (a >= kPhysicsLayerCount || b >= kPhysicsLayerCount) {
    log_error("physics: ignore_layer_collision with layer past 31 (" + std::to_string(a) + ", " + std::to_string(b) +
              ")");
    return;
  }
  if (w.layers_collide(a, b) != ignore) {
    return;
  }
  if (ignore) {
    w.layer_masks[a] &= ~layer_bit(b);
    w.layer_masks[b] &= ~layer_bit(a);
  } else {
    w.layer_masks[a] |= layer_bit(b);
    w.layer_masks[b] |= layer_bit(a);
  }
  w.retag_all();
  w.drop_pairs_of_ignored_layers();
  if (ignore) {
    w.purge_disallowed_pairs();
  } else {
    w.readd_everything();
  }
}

bool PhysicsWorld::layers_collide(std::uint8_t a, std::uint8_t b) const { return impl_->layers_collide(a, b); }

std::uint32_t PhysicsWorld::colliding_layers(std::uint8_t layer) const {
  return layer < kPhysicsLayerCount ? impl_->layer_masks[layer] : 0U;
}

LineHit PhysicsWorld::line_cast(const glm::dvec3& from, const glm::dvec3& to, std::uint32_t layer_mask,
                                BodyId ignored_body) const {
  if (!is_finite(from) || !is_finite(to)) {
    log_error("physics: line cast with non-finite ends ignored");
    return {};
  }
  const BodyRecord* ignored = impl_->body(ignored_body);
  return impl_->line_cast(to_bt(from), to_bt(to), layer_mask, ignored != nullptr ? ignored_body.index - 1 : kNone);
}

void PhysicsWorld::step(double dt) {
  Impl& w = *impl_;
  if (!std::isfinite(dt) || dt <= 0.0) {
    log_error("physics: ignored a step of " + std::to_string(dt) + " s");
    return;
  }
  w.events.clear();
  w.world.stepSimulation(btScalar(dt), 0);
  ++w.steps;

  // Trigger overlaps are judged at the poses the step ended with: triggers on bodies
  // follow them, then the bounds of everything that moved are brought up to date.
  for (const std::uint32_t slot : w.triggers) {
    ColliderRecord& c = w.colliders[slot];
    if (c.body != kNone && w.bodies[c.body].rigid) {
      w.place_object(c);
    }
  }
  w.world.updateAabbs();
  w.world.computeOverlappingPairs();
  w.evaluate_triggers();
}

const std::vector<TriggerEvent>& PhysicsWorld::trigger_events() const { return impl_->events; }

std::uint64_t PhysicsWorld::step_count() const { return impl_->steps; }

glm::vec3 PhysicsWorld::gravity() const { return to_vec3(impl_->world.getGravity()); }

void PhysicsWorld::set_gravity(const glm::vec3& gravity) {
  Impl& w = *impl_;
  if (!is_finite(gravity)) {
    log_error("physics: ignored non-finite gravity");
    return;
  }
  w.world.setGravity(to_bt(gravity));
  w.bodies.for_each([&](std::uint32_t, BodyRecord& b) {
    if (b.rigid && !b.kinematic) {
      b.rigid->setGravity(to_bt(gravity));
      b.rigid->activate(true);
    }
  });
}

// --- Internals ------------------------------------------------------------------

btDynamicsWorld& PhysicsWorldInternals::engine_world(PhysicsWorld& world) { return world.impl_->world; }

btRigidBody* PhysicsWorldInternals::engine_body(PhysicsWorld& world, BodyId body) {
  BodyRecord* b = world.impl_->body(body);
  return b != nullptr ? b->rigid.get() : nullptr;
}

std::uint32_t PhysicsWorldInternals::body_collision_mask(const PhysicsWorld& world, BodyId body) {
  const BodyRecord* b = world.impl_->body(body);
  return b != nullptr ? b->tag.collides_with : 0U;
}

bool PhysicsWorldInternals::attach(PhysicsWorld& world, BodyId body, BodyAttachment& attachment) {
  BodyRecord* b = world.impl_->body(body);
  if (b == nullptr) {
    return false;
  }
  b->attachments.push_back(&attachment);
  return true;
}

void PhysicsWorldInternals::detach(PhysicsWorld& world, BodyId body, BodyAttachment& attachment) {
  if (BodyRecord* b = world.impl_->body(body)) {
    std::erase(b->attachments, &attachment);
  }
}

}  // namespace tr
