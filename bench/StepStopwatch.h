#pragma once

#include <chrono>

#include "platform/core/Runtime.h"

namespace tr::bench {

// Marks the physics service's step from either side: added before the physics system
// it writes the time the step starts, added after it the time it ends (systems step in
// the order they were added).
class StepStopwatch final : public System {
 public:
  explicit StepStopwatch(std::chrono::steady_clock::time_point& mark) : mark_(mark) {}
  void physics_step(Runtime& /*runtime*/, double /*step*/) override { mark_ = std::chrono::steady_clock::now(); }

 private:
  std::chrono::steady_clock::time_point& mark_;
};

}  // namespace tr::bench
