#pragma once

#include <cstddef>
#include <memory>

#include "platform/core/Entity.h"
#include "platform/core/Routine.h"

namespace tr {

class Collider;
class Runtime;
class SceneObject;
class TypeInfo;

// Base of every component. A component lives on one scene object and receives the
// lifecycle calls below from the runtime, in the order documented in
// docs/architecture.md. Inactive objects and disabled components get no calls.
//
// Derive through ComponentOf<T> (platform/core/Reflection.h), which supplies type().
class Component : public Entity {
 public:
  Component() = default;
  // Copying (template copies) keeps the field values and the enabled flag only.
  Component(const Component& other) : Entity(other), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  [[nodiscard]] virtual const TypeInfo& type() const = 0;

  [[nodiscard]] SceneObject& object() const { return *object_; }
  [[nodiscard]] bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy of a loaded scene.
  [[nodiscard]] bool active_and_enabled() const;
  [[nodiscard]] bool created() const { return created_; }
  [[nodiscard]] bool started() const { return started_; }
  // Destroyed this frame or earlier; such a component gets no further calls.
  [[nodiscard]] bool destroyed() const { return destroyed_; }

  // Starts a delayed routine owned by this component: it runs at once up to its first
  // wait, then resumes on the frame loop. It ends when it returns or when this
  // component is destroyed; nothing else cancels it (deactivation does not).
  RoutineHandle start_routine(Routine routine);

  // Lifecycle calls.
  virtual void on_creation() {}
  virtual void on_enabled() {}
  virtual void on_disabled() {}
  virtual void on_start() {}
  virtual void on_frame() {}
  virtual void on_physics_step() {}
  virtual void on_trigger_enter(Collider& /*other*/) {}
  virtual void on_trigger_stay(Collider& /*other*/) {}
  virtual void on_trigger_exit(Collider& /*other*/) {}
  virtual void on_destruction() {}

 private:
  friend class SceneObject;
  friend class Runtime;

  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;  // enabled and active in hierarchy: receives calls
  bool destroyed_ = false;
  std::size_t frame_slot_ = SIZE_MAX;
  std::size_t physics_slot_ = SIZE_MAX;
};

}  // namespace tr
