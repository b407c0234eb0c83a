#pragma once

#include <any>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace tr {

// Runs a routine on a component and keeps the last value it produced, for a caller
// that waits on it and then wants to know how it went:
//
//   RoutineResult download(*this, downloadImage(index));
//   co_await wait_for(download.routine);
//   if (!download.succeeded()) ...
//
// Both routines start at once on the owner and end with it.
class RoutineResult {
 public:
  RoutineResult(Component& owner, Routine target);

  // The last value the target produced (empty until it produced one).
  std::any result;
  // The target, started on the owner.
  RoutineHandle target;
  // The routine that follows the target and stores its value; wait on this one.
  RoutineHandle routine;

  // The result read as a boolean: false when it is empty or not a boolean.
  [[nodiscard]] bool succeeded() const;

 private:
  Routine relay();
};

}  // namespace tr
