/*
 * Keeps the engine's collision pairs in agreement with the layer matrix, and advances the
 * simulation. Engine objects carry tags saying which layers they have and which they meet; the
 * broadphase filter judges whole objects by those tags, and a second check judges the children of
 * compounds. A change to the matrix therefore flows from masks to tags and then to the pairs
 * already cached. A step simulates first, then moves triggers by hand, renews the pairs and judges
 * trigger overlaps. Teardown runs from attachments through joints and bodies to colliders.
 */
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorldImpl.h"

// The world itself: its engine objects, its records' membership in them, its layer
// matrix and its step. Bodies, colliders, shapes, triggers and queries have files of
// their own (see PhysicsWorldImpl.h).

namespace tr {

using namespace physics_world;  // NOLINT(google-build-using-namespace): this file is the world's own

std::optional<btTransform> physics_world::checked_pose(const glm::dvec3& position, const glm::quat& rotation,
                                                       const char* what) {
  // Also normalises, so a quaternion of any usable length is accepted: (2, 0, 0, 0) becomes (1, 0,
  // 0, 0).
  const std::optional<glm::quat> clean = clean_rotation(rotation);
  if (!is_finite(position) || !clean) {
    report_error_once("physics", "ignored a non-finite ", what);
    return std::nullopt;
  }
  return btTransform(to_bt(*clean), to_bt(position));
}

// Position and rotation are judged separately, so a bad rotation does not cost a good position.
// Unlike checked_pose this cannot fail, since a new record needs some pose.
btTransform physics_world::pose_or_default(const glm::dvec3& position, const glm::quat& rotation,
                                           const char* bad_position, const char* bad_rotation) {
  glm::dvec3 p = position;
  if (!is_finite(p)) {
    report_error_once("physics", bad_position);
    p = glm::dvec3(0.0);
  }
  std::optional<glm::quat> r = clean_rotation(rotation);
  if (!r) {
    report_error_once("physics", bad_rotation);
    r = glm::quat(1.0F, 0.0F, 0.0F, 0.0F);
  }
  return btTransform(to_bt(*r), to_bt(p));
}

void physics_world::lose_attachments(BodyRecord& b) {
  // Over a copy: an attachment may detach itself (or another) while it is told.
  const std::vector<BodyAttachment*> attachments = std::move(b.attachments);
  // The record's list is empty before the first callback, so a detach made from on_body_lost
  // erases nothing and cannot disturb the loop below.
  b.attachments.clear();
  for (BodyAttachment* attachment : attachments) {
    attachment->on_body_lost();
  }
}

bool physics_world::pair_allowed(const ObjectTag& a, const ObjectTag& b) {
  const bool a_trigger = a.kind == ObjectKind::Trigger;
  const bool b_trigger = b.kind == ObjectKind::Trigger;
  if (a_trigger && b_trigger) {
    return false;
  }
  if (a_trigger || b_trigger) {
    const ObjectTag& trigger = a_trigger ? a : b;
    const ObjectTag& other = a_trigger ? b : a;
    // Static solids never pair with triggers, as only Body objects qualify. A trigger without a
    // body holds kNone here, which differs from the slot of any real body.
    return other.kind == ObjectKind::Body && other.body != trigger.body && (trigger.collides_with & other.layers) != 0;
  }
  // Contacts need a dynamic side: kinematic and static bodies never push each other.
  if (!a.dynamic && !b.dynamic) {
    return false;
  }
  // One direction is enough because the matrix is kept symmetric. Both sides are unions over a
  // body's colliders, so this passes when any one layer pair may touch; child_shapes_collide then
  // refuses the others.
  return (a.collides_with & b.layers) != 0;
}

// Needed because a body's tag merges its layers. With children on layers 1 and 2 and only 1
// ignoring layer 3, the body still pairs with an object on 3 through layer 2, and the child on
// layer 1 is refused here.
bool physics_world::child_shapes_collide(const btCollisionShape* a, const btCollisionShape* b) {
  const auto* matrix = static_cast<const std::uint32_t*>(a->getUserPointer());
  if (matrix == nullptr || b->getUserPointer() == nullptr) {
    return true;
  }
  const int la = a->getUserIndex();
  const int lb = b->getUserIndex();
  // Keeps the matrix index and the shift below in range; a shape without a valid layer collides.
  if (la < 0 || la >= kPhysicsLayerCount || lb < 0 || lb >= kPhysicsLayerCount) {
    return true;
  }
  return (matrix[la] & (1U << static_cast<unsigned>(lb))) != 0;
}

PhysicsWorld::Impl::Impl(const WorldSettings& settings) {
  layer_masks.fill(kAllLayers);
  // These hooks are global to the process. Each world installs the same function, which finds the
  // right matrix through the shape's user pointer.
  gCompoundChildShapePairCallback = &child_shapes_collide;
  gCompoundCompoundChildShapePairCallback = &child_shapes_collide;
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_pairs);
  // Static and hand-moved objects sleep; bounds are recomputed only for what moves.
  world.setForceUpdateAllAabbs(false);
  world.setGravity(to_bt(is_finite(settings.gravity) ? settings.gravity : WorldSettings{}.gravity));
}

void PhysicsWorld::Impl::release_attachments() {
  bodies.for_each([](std::uint32_t, BodyRecord& b) { lose_attachments(b); });
}

PhysicsWorld::Impl::~Impl() {
  // Joints first: the engine's constraints refer to the bodies.
  joints.for_each([this](std::uint32_t, JointRecord& j) { world.removeConstraint(j.constraint.get()); });
  joints.clear();
  btCollisionObjectArray& objects = world.getCollisionObjectArray();
  // Runs from the end because each removal shrinks the array. The records still own the objects;
  // this only takes them out of the world.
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

void PhysicsWorld::Impl::place_object(ColliderRecord& c) {
  c.object->setWorldTransform(collider_world_transform(c));
  // Triggers and static solids are kept asleep, so the world's own bounds update passes them by
  // and their box must be refreshed here. Outside the world there is no box to refresh.
  if (c.in_world) {
    world.updateSingleAabb(c.object.get());
  }
}

void PhysicsWorld::Impl::sync_body_objects(const BodyRecord& b) {
  for (const std::uint32_t slot : b.colliders) {
    ColliderRecord& c = colliders[slot];
    if (c.object) {
      place_object(c);
    }
  }
}

void PhysicsWorld::Impl::add_object(ColliderRecord& c, std::uint32_t slot) {
  // The pose comes before the add, which computes the first broadphase box from it.
  c.object->setWorldTransform(collider_world_transform(c));
  world.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // Moved only by hand (place_object), so the per-step bounds update skips them.
  c.object->forceActivationState(ISLAND_SLEEPING);
  c.in_world = true;
  if (c.trigger) {
    // Keeps the slots ascending, as the binary search in remove_object requires: 7 added to 2, 5,
    // 9 gives 2, 5, 7, 9.
    triggers.insert(std::lower_bound(triggers.begin(), triggers.end(), slot), slot);
  }
}

void PhysicsWorld::Impl::remove_object(ColliderRecord& c, std::uint32_t slot) {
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

void PhysicsWorld::Impl::retag_all() {
  bodies.for_each([this](std::uint32_t, BodyRecord& b) {
    if (!b.rigid) {
      return;
    }
    // Rebuilt from zero, since a mask may have lost bits. Children with masks 0b0110 and 0b1000
    // give 0b1110; a body without children meets nothing.
    b.tag.collides_with = 0;
    for (const std::uint32_t slot : b.children) {
      b.tag.collides_with |= layer_masks[colliders[slot].layer];
    }
  });
  colliders.for_each([this](std::uint32_t, ColliderRecord& c) { c.tag.collides_with = layer_masks[c.layer]; });
}

// The broadphase asks the filter when it finds a new overlap, not again for one it refused
// earlier. Tags must be fresh before this runs.
void PhysicsWorld::Impl::readd_everything() {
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

void PhysicsWorld::Impl::purge_disallowed_pairs() {
  struct Purge final : btOverlapCallback {
    bool processOverlap(btBroadphasePair& pair) override {
      const ObjectTag* a = tag_of(pair.m_pProxy0);
      const ObjectTag* b = tag_of(pair.m_pProxy1);
      // Returning true makes the cache drop the pair and free its contact data through the
      // dispatcher. The test mirrors OverlapFilter, including its refusal of untagged objects.
      return a == nullptr || b == nullptr || !pair_allowed(*a, *b);
    }
  } purge;
  broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&purge, &dispatcher);
}

// --- PhysicsWorld ---------------------------------------------------------------

PhysicsWorld::PhysicsWorld(const WorldSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}

// Attachments leave while the world is still whole.
PhysicsWorld::~PhysicsWorld() { impl_->release_attachments(); }

void PhysicsWorld::ignore_layer_collision(std::uint8_t a, std::uint8_t b, bool ignore) {
  Impl& w = *impl_;
  if (a >= kPhysicsLayerCount || b >= kPhysicsLayerCount) {
    report_error_once("physics", "ignore_layer_collision with layer past 31 (", a, ", ", b, ")");
    return;
  }
  // Already in the wanted state, so the costly refresh is skipped.
  if (w.layers_collide(a, b) != ignore) {
    return;
  }
  if (ignore) {
    // Both directions change together to keep the matrix symmetric: ignoring 3 and 5 clears bit 5
    // of mask 3 and bit 3 of mask 5.
    w.layer_masks[a] &= ~layer_bit(b);
    w.layer_masks[b] &= ~layer_bit(a);
  } else {
    w.layer_masks[a] |= layer_bit(b);
    w.layer_masks[b] |= layer_bit(a);
  }
  // Tags come first, because the purge and the broadphase filter both decide from them.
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

void PhysicsWorld::step(double dt) {
  Impl& w = *impl_;
  if (!std::isfinite(dt) || dt <= 0.0) {
    report_error_once("physics", "ignored a step of ", dt, " s");
    return;
  }
  // Cleared only once dt is accepted, so a refused step leaves the previous events and the step
  // count untouched.
  w.events.clear();
  // Zero substeps makes the engine advance by exactly dt, without its internal clock or
  // interpolation.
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
  // The simulation found its pairs before it moved the bodies, so boxes and pairs are renewed here
  // for evaluate_triggers.
  w.world.updateAabbs();
  w.world.computeOverlappingPairs();
  w.evaluate_triggers();
}

std::uint64_t PhysicsWorld::step_count() const { return impl_->steps; }

glm::vec3 PhysicsWorld::gravity() const { return to_vec3(impl_->world.getGravity()); }

void PhysicsWorld::set_gravity(const glm::vec3& gravity) {
  Impl& w = *impl_;
  if (!is_finite(gravity)) {
    report_error_once("physics", "ignored non-finite gravity");
    return;
  }
  w.world.setGravity(to_bt(gravity));
  // The engine's setGravity passes over sleeping bodies, so each dynamic body is set and woken
  // here; otherwise one at rest would keep the old pull.
  w.bodies.for_each([&](std::uint32_t, BodyRecord& b) {
    if (b.rigid && !b.kinematic) {
      b.rigid->setGravity(to_bt(gravity));
      b.rigid->activate(true);
    }
  });
}

// --- Internals ------------------------------------------------------------------

btDynamicsWorld& PhysicsWorldInternals::engine_world(PhysicsWorld& world) { return world.impl_->world; }

// Null for a stale handle and for a body without an engine body, such as a static one. The record
// keeps ownership.
btRigidBody* PhysicsWorldInternals::engine_body(PhysicsWorld& world, BodyId body) {
  BodyRecord* b = world.impl_->body(body);
  return b != nullptr ? b->rigid.get() : nullptr;
}

std::uint32_t PhysicsWorldInternals::body_collision_mask(const PhysicsWorld& world, BodyId body) {
  const BodyRecord* b = world.impl_->body(body);
  return b != nullptr ? b->tag.collides_with : 0U;
}

// The pointer is borrowed: the attachment must detach before it dies, unless on_body_lost has
// already been called. False means a stale handle and nothing stored.
bool PhysicsWorldInternals::attach(PhysicsWorld& world, BodyId body, BodyAttachment& attachment) {
  BodyRecord* b = world.impl_->body(body);
  if (b == nullptr) {
    return false;
  }
  b->attachments.push_back(&attachment);
  return true;
}

// A stale handle is ignored, so detaching after the body is gone does nothing.
void PhysicsWorldInternals::detach(PhysicsWorld& world, BodyId body, BodyAttachment& attachment) {
  if (BodyRecord* b = world.impl_->body(body)) {
    std::erase(b->attachments, &attachment);
  }
}

}  // namespace tr
