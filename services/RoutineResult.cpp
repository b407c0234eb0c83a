/*
 * Starts a target routine and a second one, relay, that stores the target's last value, waiting
 * first if the target is unfinished.
 */
#include "services/RoutineResult.h"

namespace tr {

// `target` is declared before `routine`, so its handle exists when relay starts.
RoutineResult::RoutineResult(Component& owner, Routine target_routine)
    : target(owner.start_routine(std::move(target_routine))), routine(owner.start_routine(relay())) {}

Routine RoutineResult::relay() {
  result = target.last_value();
  if (!target.done()) {
    result = co_await wait_for(target);
  }
}

bool RoutineResult::succeeded() const {
  const bool* value = std::any_cast<bool>(&result);
  return value != nullptr && *value;
}

}  // namespace tr
