#include "platform/animation/AnimationSystem.h"

#include <vector>

#include "platform/animation/Animator.h"

namespace tr {

void AnimationSystem::end_frame(Runtime& runtime) {
  // Events run game code that may enable, disable or destroy animators: step a copy.
  std::vector<Ref<Animator>> animators;
  for (Animator* a : Animator::live_animators()) {
    const Scene* scene = a->object().scene();
    if (scene != nullptr && &scene->runtime() == &runtime) {
      animators.emplace_back(a);
    }
  }
  const Time& time = runtime.time();
  for (const auto& ref : animators) {
    if (Animator* a = ref.get()) {
      a->advance(a->unscaled_time ? time.unscaled_delta : time.delta);
    }
  }
}

}  // namespace tr
