#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Reflection.h"

namespace tr {

// One checkpoint zone of a checkpoint mission. It does not know its place in the
// chain: the player's vehicle entering it advances the mission set up most recently
// by one, shows the next zone (and aims the mission arrow at it) or, after the last,
// ends the mission through the gameplay handler; then the zone hides itself. Only the
// shown zone is active, so zones are reached in order. Other bodies change nothing.
class CheckpointTrigger final : public ComponentOf<CheckpointTrigger> {
 public:
  static void describe(Describe<CheckpointTrigger>& d);

  // The marker's looping animation, off until the zone's own animation switches it on.
  Ref<Animator> SpriteAnimator;

  // Animation event: enables SpriteAnimator.
  void EnableSpriteAnimator();

  void on_trigger_enter(Collider& other) override;
};

}  // namespace tr
