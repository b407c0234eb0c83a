#pragma once

#include <chrono>

namespace tr {

// Wall seconds from `start` until now, on the steady clock the frame timings use.
[[nodiscard]] inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace tr
