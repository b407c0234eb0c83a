/*
 * Turns collider descriptions into engine shapes and decides where each one lives. A solid on a
 * moving body becomes a child of that body's compound and has no object of its own; triggers,
 * colliders of static bodies and free-standing ones each get a collision object. Later changes
 * follow the same split: where there is an object it is updated directly, otherwise the owning
 * body is rebuilt, which can also shift its centre of mass.
 */
#include <string>
#include <utility>
#include <variant>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorldImpl.h"

// Colliders: their records, their engine objects, and the collider half of the
// PhysicsWorld interface.

namespace tr {

using namespace physics_world;  // NOLINT(google-build-using-namespace): this file is the world's own

ColliderId PhysicsWorld::add_collider(BodyId id, const ColliderDesc& desc) {
  BodyRecord* b = impl_->body(id);
  if (b == nullptr) {
    return {};  // a stale handle
  }
  // Only static bodies lack a rigid body, so they alone may carry a mesh.
  if (b->rigid && std::holds_alternative<MeshShape>(desc.shape)) {
    report_error("physics", "triangle meshes can only be static; collider refused");
    return {};
  }
  // A handle's index is its slot plus one, so index 1 means slot 0.
  return impl_->create_collider(desc, id.index - 1);
}

ColliderId PhysicsWorld::add_static_collider(const ColliderDesc& desc) { return impl_->create_collider(desc, kNone); }

ColliderId PhysicsWorld::Impl::create_collider(const ColliderDesc& desc, std::uint32_t body_slot) {
  Impl& w = *this;
  std::uint8_t layer = desc.layer;
  if (layer >= kPhysicsLayerCount) {
    report_error_once("physics", "collider layer ", layer, " is past 31; using layer 0");
    layer = 0;
  }
  const btTransform local =
      pose_or_default(desc.position, desc.rotation, "collider has a non-finite position; using its body's origin",
                      "collider has an invalid rotation; using identity");
  std::unique_ptr<MeshData> mesh;
  std::string error;
  // The shape is made before a record is taken, so a refusal leaves nothing to undo.
  std::unique_ptr<btCollisionShape> shape = make_shape(desc.shape, desc.is_trigger, mesh, error);
  if (!shape) {
    report_error("physics", "collider refused: ", error);
    return {};
  }

  const std::uint32_t slot = w.colliders.add();
  ColliderRecord& c = w.colliders[slot];
  c.body = body_slot;
  // A mesh shape reads its triangles from this data, so the record owns both. Moving the pointer
  // leaves the data at its address.
  c.mesh = std::move(mesh);
  c.shape = std::move(shape);
  c.local = local;
  c.layer = layer;
  c.trigger = desc.is_trigger;
  c.enabled = desc.enabled;
  c.user_tag = desc.user_tag;
  c.volume = shape_volume(desc.shape);
  // The solids of a moving body share one tag, so each shape also carries its own layer and a way
  // to the mask table.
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
  // A disabled solid comes through here too: it is listed on the body, but rebuild leaves it out
  // of the compound.
  if (b != nullptr && b->rigid && !c.trigger) {
    w.rebuild(*b);
    return w.collider_id(slot);
  }

  if (c.trigger) {
    c.object = std::make_unique<btGhostObject>();
    // Overlaps are still detected, but the solver does not push anything away.
    c.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
  } else {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    // On a body, the body's material wins; the collider's own counts only when it stands alone.
    const PhysicsMaterial& material = b != nullptr ? b->material : desc.material;
    c.object->setFriction(btScalar(material.friction));
    c.object->setRestitution(btScalar(material.restitution));
  }
  c.object->setCollisionShape(c.shape.get());
  c.object->setUserPointer(&c.tag);
  // A disabled collider keeps its finished object outside the world, ready for
  // set_collider_enabled.
  if (c.enabled) {
    w.add_object(c, slot);
  }
  return w.collider_id(slot);
}

void PhysicsWorld::destroy_collider(ColliderId id) {
  Impl& w = *impl_;
  w.colliders.erase(id, [&w](std::uint32_t slot, ColliderRecord& c) {
    w.drop_pairs(slot);
    if (c.object) {
      w.remove_object(c, slot);
    }
    if (c.body != kNone) {
      BodyRecord& b = w.bodies[c.body];
      // The slot leaves the list before the rebuild, or the new compound would point at a shape
      // about to be freed.
      std::erase(b.colliders, slot);
      if (b.rigid && !c.trigger) {
        w.rebuild(b);
      }
    }
  });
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
    // No object means a solid on a moving body, so c->body is a real slot here. The rebuild adds
    // or omits the child according to the flag just set.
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
  // Stale handles are ignored before the pose is judged (and logged).
  const std::optional<btTransform> local =
      c != nullptr ? checked_pose(position, rotation, "collider pose") : std::nullopt;
  if (!local) {
    return;
  }
  c->local = *local;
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
    report_error_once("physics", "ignored collider layer ", layer, " (past 31)");
    return;
  }
  const std::uint32_t slot = id.index - 1;
  c->layer = layer;
  c->shape->setUserIndex(layer);
  c->tag.layers = layer_bit(layer);
  c->tag.collides_with = w.layer_masks[layer];
  // Contacts the new layer no longer allows are dropped after the tag is updated.
  w.drop_pairs_of_ignored_layers();
  if (c->object) {
    if (c->in_world) {
      // Taking the object out and adding it again makes the broadphase pair it afresh under the
      // new layer.
      w.remove_object(*c, slot);
      w.add_object(*c, slot);
    }
  } else if (c->enabled) {
    w.rebuild(w.bodies[c->body]);
  }
}

std::uint8_t PhysicsWorld::collider_layer(ColliderId id) const {
  const ColliderRecord* c = impl_->collider(id);
  // A stale handle gives 0, the same answer as a real layer 0.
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
  // Empty both for a stale handle and for a collider that belongs to no body.
  return c != nullptr && c->body != kNone ? impl_->body_id(c->body) : BodyId{};
}

}  // namespace tr
