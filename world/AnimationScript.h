#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// Shows the truck's trash cabin from an event of the collection cut-scene.
class AnimationScript final : public ComponentOf<AnimationScript> {
 public:
  static void describe(Describe<AnimationScript>& d);

  Ref<SceneObject> TrashCabin;

  void ShowTrash();
};

}  // namespace tr
