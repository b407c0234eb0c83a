#pragma once

#include <cstdint>

namespace tr {

// The frame clock. Scaled values follow the global time scale; 0 holds physics steps,
// scaled waits and animation. During physics-step calls `delta` is the fixed step.
struct Time {
  static constexpr double kFixedStep = 0.02;
  static constexpr int kMaxStepsPerFrame = 5;

  double scale = 1.0;
  double delta = 0.0;           // scaled duration of this frame
  double unscaled_delta = 0.0;  // real duration of this frame
  double time = 0.0;            // scaled seconds since the runtime started
  double unscaled_time = 0.0;   // real seconds since the runtime started
  std::uint64_t frame_count = 0;
};

}  // namespace tr
