/*
 * Moves game time forward by hand for a test: seconds are rounded to a whole number of frames, and
 * each frame is one equal advance of the runtime.
 */
#pragma once

#include <cmath>

#include "platform/core/MemoryStore.h"
#include "platform/core/Runtime.h"

namespace tr::test {

// A runtime with an in-memory store and a fixed 60-frames-per-second clock.
struct TestRuntime {
  explicit TestRuntime(std::filesystem::path content = "content") : runtime(options(content, store)) {}

  static RuntimeOptions options(const std::filesystem::path& content, MemoryStore& store) {
    RuntimeOptions o;
    o.content_dir = content;
    o.store = &store;
    o.objects_per_load_step = 4;
    return o;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      runtime.advance(1.0 / 60.0);
    }
  }
  void seconds(double s) { frames(static_cast<int>(std::lround(s * 60.0))); }

  // Declared before the runtime, so it is built first and destroyed last: the options hand the
  // runtime its address.
  MemoryStore store;
  Runtime runtime;
};

}  // namespace tr::test
