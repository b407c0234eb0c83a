#pragma once

#include "platform/core/Runtime.h"

namespace tr {

// Steps every live Animator of its runtime once a frame (end_frame), by the frame's
// scaled duration, or its real duration for animators with `unscaled_time`. Animators
// that an animation event enables start on the next frame.
class AnimationSystem final : public System {
 public:
  void end_frame(Runtime& runtime) override;
};

}  // namespace tr
