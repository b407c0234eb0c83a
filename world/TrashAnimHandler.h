#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Reflection.h"

namespace tr {

// Starts the trash collection cut-scene once the bay's gauge is full: hides the
// driving controls and the driving camera, shows the cut-scene camera and the truck's
// collection rig, plays the rig's animation, and books the level: 300 cash, and the
// next level unlocked when this was the newest playable one.
class TrashAnimHandler final : public ComponentOf<TrashAnimHandler> {
 public:
  static void describe(Describe<TrashAnimHandler>& d);
  static Instance<TrashAnimHandler> instance;

  static constexpr std::int32_t kLevelReward = 300;

  Ref<SceneObject> TrashCabin;
  Ref<Animator> TrashAnim;
  Ref<SceneObject> AnimCam;

  void on_start() override;
  void PlayAllTrashAnim();

 private:
  void stage_at_player();
};

}  // namespace tr
