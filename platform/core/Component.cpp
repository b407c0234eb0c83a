/*
 * Passes changes of a component's enabled flag on to the runtime and starts routines that the
 * component owns.
 */
#include "platform/core/Component.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace tr {

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) {
    return;
  }
  enabled_ = enabled;
  // Otherwise only the flag is stored, since the component cannot be live without an active object
  // in a scene.
  if (object_ != nullptr && object_->scene() != nullptr && object_->active_in_hierarchy()) {
    object_->scene()->runtime().component_live_changed(*this);
  }
}

bool Component::active_and_enabled() const { return live_; }

RoutineHandle Component::start_routine(Routine routine) {
  if (destroyed_) {
    return {};
  }
  // Without a scene to ask, the current runtime takes the routine.
  Runtime& runtime =
      (object_ != nullptr && object_->scene() != nullptr) ? object_->scene()->runtime() : Runtime::current();
  return runtime.routines().start(std::move(routine), this);
}

}  // namespace tr
