/*
 * Mirrors the scene's live RigidBody and collider components in a PhysicsWorld and carries the
 * results back to their objects. Components first land on a waiting list; sync(), run at the start
 * of a step and before a line cast, registers bodies and then colliders. A registered component
 * holds its world id, while the lists here hold raw pointers to it, so it must be removed before
 * it is destroyed. Last-seen masses, poses and matrices are kept on the components, and comparing
 * against them tells a change made by the game from one written by the step itself.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace tr {

namespace {

glm::dvec3 to_dvec3(const Vec3& v) { return {double(v.x), double(v.y), double(v.z)}; }

// The scale along each axis is the length of that matrix column. Signs are lost: a scale of (2, 1,
// -3) comes back as (2, 1, 3).
Vec3 column_lengths(const glm::mat4& m) {
  const Vec3 x(m[0]);
  const Vec3 y(m[1]);
  const Vec3 z(m[2]);
  return {glm::length(x), glm::length(y), glm::length(z)};
}

// Rotation part of a transform that may carry scale.
Quat rotation_of(const glm::mat4& m, const Vec3& scale) {
  // An axis flattened to zero length would divide by zero below, so such a transform gets the
  // identity rotation.
  if (scale.x <= 0.0F || scale.y <= 0.0F || scale.z <= 0.0F) {
    return {1.0F, 0.0F, 0.0F, 0.0F};
  }
  const glm::mat3 r{Vec3{m[0]} / scale.x, Vec3{m[1]} / scale.y, Vec3{m[2]} / scale.z};
  return glm::normalize(glm::quat_cast(r));
}

// The transform of `object` in the frame of `ancestor` (its own object when the two
// are the same): the local transforms in between, multiplied up.
glm::mat4 chain_to(const SceneObject& object, const SceneObject& ancestor) {
  glm::mat4 m(1.0F);
  // Walking upwards, each parent's matrix goes on the left: for ancestor, P, object the result is
  // P * object. The ancestor's own matrix is left out, so an object that is its own ancestor
  // yields the identity.
  for (const SceneObject* o = &object; o != nullptr && o != &ancestor; o = o->parent()) {
    m = o->local_matrix() * m;
  }
  return m;
}

// The nearest RigidBody on the collider's object or above it (a disabled one still owns
// the collider, which then waits for it).
RigidBody* owner_of(const Collider& collider) {
  for (const SceneObject* o = &collider.object(); o != nullptr; o = o->parent()) {
    if (auto* body = o->get_component<RigidBody>()) {
      return body;
    }
  }
  return nullptr;
}

// The collider's pose and shape for the world: relative to its body's origin (which
// carries the body object's position and rotation, not its scale), or in the world.
std::optional<ColliderDesc> describe_collider(const Collider& c, const RigidBody* body) {
  glm::mat4 m;
  if (body != nullptr) {
    // The body in the world has no scale, so the body object's scale is put back in front of the
    // chain. With a body scaled by 2, a child at local x = 1.5 must sit 3 from the body's origin.
    const Vec3 body_scale = column_lengths(body->object().world_matrix());
    m = glm::scale(glm::mat4(1.0F), body_scale) * chain_to(c.object(), body->object());
  } else {
    m = c.object().world_matrix();
  }
  const Vec3 scale = column_lengths(m);
  // The scale goes into the shape itself, because the pose below can only carry position and
  // rotation. Without a shape there is nothing to register.
  std::optional<Shape> shape = c.make_shape(scale);
  if (!shape) {
    return std::nullopt;
  }
  ColliderDesc desc;
  desc.shape = std::move(*shape);
  // The centre passes through the whole matrix, so its offset is scaled and rotated as well: a
  // centre at x = 1 under a plain scale of 2 lands 2 from the matrix's origin.
  desc.position = to_dvec3(Vec3(m * glm::vec4(c.shape_center(), 1.0F)));
  desc.rotation = rotation_of(m, scale);
  // Clamped before narrowing, so that a layer out of range takes the nearest end (40 becomes 31,
  // -1 becomes 0) instead of wrapping around.
  desc.layer = static_cast<std::uint8_t>(std::clamp(c.object().layer(), 0, kPhysicsLayerCount - 1));
  desc.is_trigger = c.trigger();
  return desc;
}

void deliver(SceneObject& target, TriggerPhase phase, Collider& other) {
  if (!target.active_in_hierarchy()) {
    return;
  }
  // A handler may add or remove components; walk the list as it was.
  const std::vector<std::shared_ptr<Component>> components = target.components();
  for (const auto& c : components) {
    // Tested inside the loop rather than while copying: a handler called earlier may have disabled
    // a component further down the list.
    if (!c->active_and_enabled()) {
      continue;
    }
    switch (phase) {
      case TriggerPhase::Enter:
        c->on_trigger_enter(other);
        break;
      case TriggerPhase::Stay:
        c->on_trigger_stay(other);
        break;
      case TriggerPhase::Exit:
        c->on_trigger_exit(other);
        break;
    }
  }
}

// Removes the first match and keeps the order of the rest; an item that is not in the list changes
// nothing.
template <class T>
void erase_one(std::vector<T*>& list, const T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) {
    list.erase(it);
  }
}

}  // namespace

RigidBody* RaycastHit::rigidbody() const { return collider != nullptr ? collider->attached_rigidbody() : nullptr; }

PhysicsSystem::PhysicsSystem() { new_world(); }

PhysicsSystem::~PhysicsSystem() {
  // Components outliving the service forget it; the world goes with it.
  for (RigidBody* b : bodies_) {
    b->id_ = {};
    b->colliders_.clear();
    b->system_ = nullptr;
  }
  slots_.for_each([](std::uint32_t, Collider* c) {
    c->id_ = {};
    c->body_ = nullptr;
    c->system_ = nullptr;
  });
  // Waiting components have no world record, so only the flag and the back pointer need clearing.
  // Null entries are the holes left by unqueue().
  for (RigidBody* b : pending_bodies_) {
    if (b != nullptr) {
      b->pending_ = false;
      b->system_ = nullptr;
    }
  }
  for (Collider* c : pending_colliders_) {
    if (c != nullptr) {
      c->pending_ = false;
      c->system_ = nullptr;
    }
  }
}

PhysicsSystem* PhysicsSystem::current() {
  return Runtime::has_current() ? Runtime::current().system<PhysicsSystem>() : nullptr;
}

PhysicsSystem* PhysicsSystem::of(const SceneObject& object) {
  const Scene* scene = object.scene();
  return scene != nullptr ? scene->runtime().system<PhysicsSystem>() : nullptr;
}

// A fresh world knows nothing of the ignored layers, so the remembered pairs are replayed into it.
void PhysicsSystem::new_world() {
  world_ = std::make_unique<PhysicsWorld>();
  for (const auto& [a, b] : ignored_layers_) {
    world_->ignore_layer_collision(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
  }
}

std::uint64_t PhysicsSystem::step_count() const { return steps_; }

Collider* PhysicsSystem::collider(ColliderId id) const {
  if (!id.valid()) {
    return nullptr;
  }
  // The world's tag leads to a slot and the slot to the component. The final comparison makes sure
  // the component still holds this very id, index and generation both.
  Collider* const* held = slots_.find(SlotHandle::unpacked(world_->collider_tag(id)));
  return held != nullptr && (*held)->id_ == id ? *held : nullptr;
}

// --- Components joining and leaving ------------------------------------------------

template <class T>
void PhysicsSystem::queue(T& component, std::vector<T*>& pending) {
  // Set before the early return because adopt_colliders() and register_collider() compare it with
  // this system, also for components that are not on a waiting list any more.
  component.system_ = this;
  if (component.registered() || component.pending_) {
    return;
  }
  component.pending_ = true;
  pending.push_back(&component);
}

template <class T>
void PhysicsSystem::unqueue(T& component, std::vector<T*>& pending) {
  if (component.pending_) {
    // Left as a hole, which sync() skips.
    component.pending_ = false;
    std::replace(pending.begin(), pending.end(), &component, static_cast<T*>(nullptr));
  }
}

// Works on a batch moved out of the list, so that add() can push to the list while the loop runs.
// The flag is tested again for each component because an earlier join may have taken it in
// already: a body registered through one collider adopts the other colliders of the same batch.
template <class T, class F>
void PhysicsSystem::drain(std::vector<T*>& pending, F&& join) {
  const std::vector<T*> batch = std::move(pending);
  pending.clear();
  for (T* component : batch) {
    if (component != nullptr && component->pending_) {
      component->pending_ = false;
      join(*component);
    }
  }
}

void PhysicsSystem::add(RigidBody& body) { queue(body, pending_bodies_); }

void PhysicsSystem::remove(RigidBody& body) {
  unqueue(body, pending_bodies_);
  if (body.registered()) {
    unregister_body(body);
  }
}

void PhysicsSystem::add(Collider& collider) { queue(collider, pending_colliders_); }

void PhysicsSystem::remove(Collider& collider) {
  unqueue(collider, pending_colliders_);
  if (collider.registered()) {
    unregister_collider(collider);
  }
}

void PhysicsSystem::sync() {
  // Bodies go first, so that colliders find their owner registered. Repeating until both lists are
  // empty also takes in whatever is queued meanwhile.
  while (!pending_bodies_.empty() || !pending_colliders_.empty()) {
    drain(pending_bodies_, [this](RigidBody& b) { register_body(b); });
    drain(pending_colliders_, [this](Collider& c) { register_collider(c); });
  }
}

void PhysicsSystem::register_body(RigidBody& body) {
  SceneObject& o = body.object();
  BodyDesc desc;
  desc.type = body.kinematic_ ? BodyType::Kinematic : BodyType::Dynamic;
  desc.mass = double(body.mass);
  desc.position = to_dvec3(o.position());
  desc.rotation = o.rotation();
  // A kinematic body starts at rest, whatever velocity the component holds.
  desc.linear_velocity = body.kinematic_ ? Vec3(0.0F) : body.velocity_;
  desc.linear_damping = body.drag;
  desc.angular_damping = body.angular_drag;
  desc.material.friction = body.friction;
  body.id_ = world_->create_body(desc);
  // Remembered so that unregister_body() can remove the entry without a search.
  body.index_ = bodies_.size();
  bodies_.push_back(&body);
  // These are the baselines for follow_objects(), which writes to the world only what differs from
  // them.
  body.registered_mass_ = body.mass;
  body.synced_position_ = o.position();
  body.synced_rotation_ = o.rotation();
  adopt_colliders(body);
  // Applied after the colliders are in, so that the chosen centre is set on the complete body.
  if (body.center_of_mass_) {
    world_->set_center_of_mass(body.id_, body.center_of_mass_);
  }
  // BodyDesc has no field for angular velocity, so it needs a call of its own once the body
  // exists.
  if (!body.kinematic_) {
    world_->set_angular_velocity(body.id_, body.angular_velocity_);
  }
}

// Brings in the live colliders that belong to a body that just joined: those on its
// object and below it, down to the next RigidBody.
void PhysicsSystem::adopt_colliders(RigidBody& body) {
  std::vector<Collider*> found;
  auto walk = [&](auto&& self, const SceneObject& node) -> void {
    if (!node.active_in_hierarchy()) {
      return;
    }
    for (const auto& component : node.components()) {
      if (auto* c = dynamic_cast<Collider*>(component.get()); c != nullptr && c->active_and_enabled()) {
        found.push_back(c);
      }
    }
    for (const auto& child : node.children()) {
      // A child with a body of its own ends the walk, in agreement with owner_of(). With bodies on
      // a car and its door, adopting for the car leaves the colliders on and below the door alone.
      if (child->get_component<RigidBody>() == nullptr) {
        self(self, *child);
      }
    }
  };
  walk(walk, body.object());
  for (Collider* c : found) {
    // A collider that has not been through add() on this system is left out here; its own add()
    // brings it in.
    if (c->system_ != this) {
      continue;
    }
    if (c->registered()) {
      if (c->body_ == &body) {
        continue;
      }
      unregister_collider(*c);  // was static (or another body's) until this body came
    }
    // A waiting collider joins now instead. When drain() has already moved it into a batch, the
    // cleared flag is what keeps it from joining twice.
    if (c->pending_) {
      c->pending_ = false;
      std::replace(pending_colliders_.begin(), pending_colliders_.end(), c, static_cast<Collider*>(nullptr));
    }
    register_collider(*c);
  }
}

void PhysicsSystem::register_collider(Collider& c) {
  RigidBody* body = owner_of(c);
  if (body != nullptr && !body->registered()) {
    // The flag is cleared first because register_body() comes back to this method through
    // adopt_colliders(). By then the body has its id, so this branch is not taken again.
    if (body->pending_ && body->system_ == this) {
      body->pending_ = false;
      register_body(*body);  // adopts this collider too
    }
    // Otherwise the body is disabled: the collider waits until it comes back.
    return;
  }
  std::optional<ColliderDesc> desc = describe_collider(c, body);
  if (!desc) {
    return;
  }
  // The slot is taken before the world is asked, since the collider's tag must already contain the
  // packed handle. If the world refuses, the slot is given back and the component stays untouched.
  const std::uint32_t slot = slots_.add();
  const auto handle = slots_.id<SlotHandle>(slot);
  desc->user_tag = handle.packed();
  const ColliderId id = body != nullptr ? world_->add_collider(body->id_, *desc) : world_->add_static_collider(*desc);
  if (!id.valid()) {
    report_error("physics", "collider on ", c.object().path(), " was refused by the world");
    slots_.remove(slot);
    return;
  }
  c.id_ = id;
  c.body_ = body;
  c.slot_ = handle;
  slots_[slot] = &c;
  if (body != nullptr) {
    body->colliders_.push_back(&c);
  }
  // Static solids are the city and stay put; triggers and parts of bodies on child
  // objects follow their objects.
  c.tracks_ = body != nullptr ? &c.object() != &body->object() : c.trigger();
  if (c.tracks_) {
    // The baseline for follow_objects(). For a collider of a body it is relative to that body, so
    // the body's own movement does not count as a change.
    c.tracked_ = body != nullptr ? chain_to(c.object(), body->object()) : c.object().world_matrix();
    tracked_.push_back(&c);
  }
}

void PhysicsSystem::unregister_collider(Collider& c) {
  // A body that leaves the world takes its colliders along, so the world collider is destroyed
  // here only if it is static or its body is still registered.
  if (c.body_ == nullptr || c.body_->registered()) {
    world_->destroy_collider(c.id_);
  }
  release_slot(c);
  if (c.body_ != nullptr) {
    erase_one(c.body_->colliders_, &c);
  }
  if (c.tracks_) {
    erase_one(tracked_, &c);
    c.tracks_ = false;
  }
  c.id_ = {};
  c.body_ = nullptr;
}

void PhysicsSystem::release_slot(Collider& c) {
  Collider* const* held = slots_.find(c.slot_);
  // The slot is freed only while it still holds this collider. Handle indices run one above slot
  // numbers, so index 5 means slot 4.
  if (held != nullptr && *held == &c) {
    slots_.remove(c.slot_.index - 1);
  }
  c.slot_ = {};
}

void PhysicsSystem::unregister_body(RigidBody& body) {
  // The world takes the body's colliders with it; those still live wait for the body
  // to come back.
  const std::vector<Collider*> colliders = std::move(body.colliders_);
  body.colliders_.clear();
  for (Collider* c : colliders) {
    release_slot(*c);
    if (c->tracks_) {
      erase_one(tracked_, c);
      c->tracks_ = false;
    }
    // The back pointer system_ stays set, which lets adopt_colliders() pick the collider up again
    // when a body registers above it.
    c->id_ = {};
    c->body_ = nullptr;
  }
  world_->destroy_body(body.id_);
  body.id_ = {};
  const std::size_t index = body.index_;
  // The last body moves into the gap: removing entry 1 of 4 puts entry 3 in its place, with its
  // index_ corrected. This is constant time but changes the order of bodies_.
  if (index < bodies_.size() && bodies_[index] == &body) {
    bodies_[index] = bodies_.back();
    bodies_[index]->index_ = index;
    bodies_.pop_back();
  }
}

// --- Scene changes ---------------------------------------------------------------

void PhysicsSystem::scene_changed(Runtime& /*runtime*/) {
  // Survivors and whatever joined before the change move into a new world, in the order
  // they joined the old one.
  std::vector<RigidBody*> bodies = bodies_;
  std::vector<Collider*> colliders;
  slots_.for_each([&](std::uint32_t, Collider* c) { colliders.push_back(c); });
  std::sort(colliders.begin(), colliders.end(),
            [](const Collider* a, const Collider* b) { return a->id_.index < b->id_.index; });
  // The ids must be cleared before add() is called below, because queue() ignores a component that
  // still counts as registered.
  for (RigidBody* b : bodies) {
    b->id_ = {};
    b->colliders_.clear();
  }
  for (Collider* c : colliders) {
    c->id_ = {};
    c->body_ = nullptr;
    c->tracks_ = false;
  }
  bodies_.clear();
  slots_.clear();
  tracked_.clear();
  // Destroyed before the next one is built, so the two worlds never exist side by side.
  world_.reset();
  new_world();
  // This only queues them. The next sync() reads pose and velocity from the components, so a
  // moving dynamic body carries on with the velocity it holds.
  for (RigidBody* b : bodies) {
    add(*b);
  }
  for (Collider* c : colliders) {
    add(*c);
  }
}

// --- The step --------------------------------------------------------------------

void PhysicsSystem::follow_objects() {
  for (RigidBody* b : bodies_) {
    if (b->mass != b->registered_mass_) {
      world_->set_mass(b->id_, double(b->mass));
      b->registered_mass_ = b->mass;
    }
    const SceneObject& o = b->object();
    const Vec3 position = o.position();
    const Quat rotation = o.rotation();
    // Exact comparison works because the synced values were read from the object itself; see
    // write_back().
    if (position == b->synced_position_ && rotation == b->synced_rotation_) {
      continue;
    }
    if (b->kinematic_) {
      world_->move_kinematic(b->id_, to_dvec3(position), rotation);
    } else {
      world_->set_pose(b->id_, to_dvec3(position), rotation);
    }
    b->synced_position_ = position;
    b->synced_rotation_ = rotation;
  }
  for (Collider* c : tracked_) {
    const glm::mat4 m = c->body_ != nullptr ? chain_to(c->object(), c->body_->object()) : c->object().world_matrix();
    if (m == c->tracked_) {
      continue;
    }
    c->tracked_ = m;
    if (std::optional<ColliderDesc> desc = describe_collider(*c, c->body_)) {
      world_->set_collider_pose(c->id_, desc->position, desc->rotation);
    }
  }
}

void PhysicsSystem::write_back() {
  for (RigidBody* b : bodies_) {
    // A kinematic body is driven by its object, not the other way round, and a sleeping one has
    // nothing new to report.
    if (b->kinematic_ || world_->is_sleeping(b->id_)) {
      continue;
    }
    const Pose pose = world_->pose(b->id_);
    SceneObject& o = b->object();
    o.set_position(Vec3(pose.position));
    o.set_rotation(pose.rotation);
    // Read back from the object instead of copied from the pose, which is in double and gets
    // rounded on the way. Otherwise follow_objects() could take the rounding for a move by the
    // game and reset the body's pose at the next step.
    b->synced_position_ = o.position();
    b->synced_rotation_ = o.rotation();
    b->velocity_ = world_->linear_velocity(b->id_);
    b->angular_velocity_ = world_->angular_velocity(b->id_);
  }
}

void PhysicsSystem::deliver_triggers() {
  // A copy, because the world returns a reference to its own list and the handlers called below
  // can reach the world.
  const std::vector<TriggerEvent> events = world_->trigger_events();
  for (const TriggerEvent& e : events) {
    Collider* trigger = collider(e.trigger);
    Collider* other = collider(e.other);
    if (trigger == nullptr || other == nullptr) {
      continue;  // one side left the world during this delivery
    }
    deliver(trigger->object(), e.phase, *other);
    // The first delivery may have removed or re-registered either collider, so both are looked up
    // again. When both sit on one object, its components have already been called.
    if (collider(e.trigger) != trigger || collider(e.other) != other || &other->object() == &trigger->object()) {
      continue;
    }
    deliver(other->object(), e.phase, *trigger);
  }
}

void PhysicsSystem::physics_step(Runtime& /*runtime*/, double step) {
  // The order matters: new components must be in the world before moved objects are followed, and
  // poses are written back before the handlers run, so that these see positions and a step count
  // that include this step.
  sync();
  follow_objects();
  world_->step(step);
  ++steps_;
  write_back();
  deliver_triggers();
}

// --- Layers and queries ------------------------------------------------------------

void PhysicsSystem::ignore_layer_collision(int a, int b, bool ignore) {
  if (a < 0 || a >= kPhysicsLayerCount || b < 0 || b >= kPhysicsLayerCount) {
    report_error("physics", "ignore_layer_collision(", a, ", ", b, ") names a layer outside 0..31; nothing changed");
    return;
  }
  // Stored with the smaller layer first, so (5, 2) and (2, 5) are one entry and undoing works with
  // the arguments in either order.
  const std::pair<int, int> pair{std::min(a, b), std::max(a, b)};
  const auto it = std::find(ignored_layers_.begin(), ignored_layers_.end(), pair);
  if (ignore && it == ignored_layers_.end()) {
    ignored_layers_.push_back(pair);
  } else if (!ignore && it != ignored_layers_.end()) {
    ignored_layers_.erase(it);
  }
  world_->ignore_layer_collision(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), ignore);
}

bool PhysicsSystem::layers_collide(int a, int b) const {
  if (a < 0 || a >= kPhysicsLayerCount || b < 0 || b >= kPhysicsLayerCount) {
    return false;
  }
  return world_->layers_collide(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
}

RaycastHit PhysicsSystem::line_cast(const Vec3& from, const Vec3& to, std::uint32_t layer_mask,
                                    const RigidBody* ignored) {
  // Lets the cast hit components enabled since the last step. Objects moved since then are still
  // found at their old place, because only the step follows them.
  sync();
  // An id means something only in its own system's world, so a body of another system skips
  // nothing.
  const BodyId skip = ignored != nullptr && ignored->system_ == this ? ignored->id_ : BodyId{};
  const LineHit hit = world_->line_cast(to_dvec3(from), to_dvec3(to), layer_mask, skip);
  RaycastHit out;
  if (!hit.hit) {
    return out;
  }
  out.hit = true;
  out.point = Vec3(hit.point);
  out.normal = hit.normal;
  out.distance = float(hit.distance);
  out.collider = collider(hit.collider);
  return out;
}

void ignore_layer_collision(int a, int b) {
  if (PhysicsSystem* physics = PhysicsSystem::current()) {
    // The member's third argument defaults to true, so this form can ignore a pair but not restore
    // it.
    physics->ignore_layer_collision(a, b);
  }
}

RaycastHit line_cast(const Vec3& from, const Vec3& to, std::uint32_t layer_mask, const RigidBody* ignored) {
  PhysicsSystem* physics = PhysicsSystem::current();
  return physics != nullptr ? physics->line_cast(from, to, layer_mask, ignored) : RaycastHit{};
}

}  // namespace tr
