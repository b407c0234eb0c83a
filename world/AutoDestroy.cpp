/*
 * Sums the frame deltas in `time` and destroys its object once the sum passes the limit.
 */
#include "world/AutoDestroy.h"

#include "platform/core/Runtime.h"

namespace tr {

void AutoDestroy::describe(Describe<AutoDestroy>& d) {
  d.name("AutoDestroy");
  d.field("Time_To_Destroy", &AutoDestroy::Time_To_Destroy);
  d.field("time", &AutoDestroy::time);
}

void AutoDestroy::on_frame() {
  Runtime& runtime = Runtime::current();
  time += static_cast<float>(runtime.time().delta);
  // Strictly greater: with 0.25 second frames and the default 0.5, the third frame destroys it.
  if (Time_To_Destroy < time) {
    runtime.destroy(object());
  }
}

}  // namespace tr
