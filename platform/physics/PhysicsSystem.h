#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/SlotPool.h"

namespace tr {

class Collider;
class PhysicsWorld;
class RigidBody;

// What a line cast found: the nearest solid collider crossed by the segment.
struct RaycastHit {
  bool hit = false;
  Vec3 point{0.0F};
  Vec3 normal{0.0F};
  float distance = 0.0F;  // from the start of the line
  Collider* collider = nullptr;
  // The collider's body, or null for static geometry.
  [[nodiscard]] RigidBody* rigidbody() const;
};

// The physics service: one PhysicsWorld for the loaded scene, built from the live
// RigidBody and collider components. At every fixed step (after the components'
// on_physics_step calls) it brings new components into the world, follows objects the
// game moved, steps the world once, writes the moving bodies' poses back to their
// objects and then delivers the step's trigger events: on_trigger_enter / stay / exit
// to the live components on the trigger's object, with the other collider, and to
// those on the other collider's object, with the trigger. Stay comes once per step for
// each collider inside a volume. Events whose colliders left the world during the
// delivery are dropped.
//
// A scene change builds a new world; components of survivors move into it. Layers
// ignored with ignore_layer_collision stay ignored for the system's whole life (the
// game's run), across scene changes. Same inputs give the same results.
class PhysicsSystem final : public System {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // The physics service of the current runtime, or null.
  [[nodiscard]] static PhysicsSystem* current();
  // The physics service of the runtime `object` lives in, or null.
  [[nodiscard]] static PhysicsSystem* of(const SceneObject& object);

  void physics_step(Runtime& runtime, double step) override;
  void scene_changed(Runtime& runtime) override;

  // Stops contacts and trigger events between two layers (0..31).
  void ignore_layer_collision(int a, int b, bool ignore = true);
  [[nodiscard]] bool layers_collide(int a, int b) const;

  // Nearest solid (non-trigger) collider on a layer in `layer_mask` crossed by the
  // segment, skipping the colliders of `ignored`.
  [[nodiscard]] RaycastHit line_cast(const Vec3& from, const Vec3& to, std::uint32_t layer_mask = kAllLayers,
                                     const RigidBody* ignored = nullptr);

  // Brings components waiting to join into the world now.
  void sync();
  [[nodiscard]] PhysicsWorld& world() { return *world_; }
  [[nodiscard]] std::uint64_t step_count() const;
  // The collider behind a handle of this system's world, or null.
  [[nodiscard]] Collider* collider(ColliderId id) const;

  // The bookkeeping of a RigidBody or a collider. join, from its on_enabled: it waits
  // to join the world of its object's physics service, if there is one. leave, from its
  // on_disabled and its destructor: it leaves the world, or the waiting list, of the
  // service it joined. One in neither (it left already, or was refused) is left alone,
  // so it never reaches back into a service that is gone.
  template <class T>
  static void join(T& component);
  template <class T>
  static void leave(T& component);
  // Puts a component on this service's waiting list (once); takes it out of this
  // service's world or waiting list.
  void add(RigidBody& body);
  void add(Collider& collider);
  void remove(RigidBody& body);
  void remove(Collider& collider);

 private:
  void new_world();
  // Puts a component on its waiting list (once) to join the world at the next sync;
  // takes it off again.
  template <class T>
  void queue(T& component, std::vector<T*>& pending);
  template <class T>
  void unqueue(T& component, std::vector<T*>& pending);
  // Takes the waiting list and calls `join` with each component still waiting.
  template <class T, class F>
  void drain(std::vector<T*>& pending, F&& join);
  void register_body(RigidBody& body);
  void unregister_body(RigidBody& body);
  void register_collider(Collider& collider);
  void unregister_collider(Collider& collider);
  // Frees the collider's slot when it holds it.
  void release_slot(Collider& collider);
  void adopt_colliders(RigidBody& body);
  void follow_objects();
  void write_back();
  void deliver_triggers();

  std::unique_ptr<PhysicsWorld> world_;
  std::vector<std::pair<int, int>> ignored_layers_;
  std::vector<RigidBody*> bodies_;
  // The live colliders; each one's world user tag is its packed handle here.
  SlotPool<Collider*> slots_;
  std::vector<Collider*> tracked_;  // colliders that follow their objects
  std::vector<RigidBody*> pending_bodies_;
  std::vector<Collider*> pending_colliders_;
  std::uint64_t steps_ = 0;
};

template <class T>
void PhysicsSystem::join(T& component) {
  if (PhysicsSystem* system = of(component.object())) {
    system->add(component);
  }
}

template <class T>
void PhysicsSystem::leave(T& component) {
  if (component.system_ != nullptr && (component.registered() || component.pending_)) {
    component.system_->remove(component);
  }
}

// ignore_layer_collision / line_cast on the current runtime's physics service; no hit
// and nothing done without one.
void ignore_layer_collision(int a, int b);
[[nodiscard]] RaycastHit line_cast(const Vec3& from, const Vec3& to, std::uint32_t layer_mask = kAllLayers,
                                   const RigidBody* ignored = nullptr);

}  // namespace tr
