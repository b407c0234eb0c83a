#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// The collection arm's sounds (objects whose audio plays while they are active) and
// the end of the cut-scene. It sits on the animated object whose clip ends the
// cut-scene: DisableAnimator stops that object's animator.
class Hydraulics final : public ComponentOf<Hydraulics> {
 public:
  static void describe(Describe<Hydraulics>& d);

  Ref<SceneObject> hydraulics;
  Ref<SceneObject> CollectTrash;

  void PlayHydraulicsSound();
  void StopHydraulicsSound();
  void PlayCollectTrashSound();
  void StopCollectTrashSound();
  void HideTrash();
  // Stops the animator and opens the level-complete panel.
  void DisableAnimator();
};

}  // namespace tr
