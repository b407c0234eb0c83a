#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// The mission arrow: it registers its own object as the gameplay handler's Arrow and
// hides itself when it starts; while the mission flow shows it, it turns every frame
// to point its forward axis at `target` (world up kept up). Without a target it keeps
// its rotation.
class ArrowScript final : public ComponentOf<ArrowScript> {
 public:
  static void describe(Describe<ArrowScript>& d);
  static Instance<ArrowScript> instance;

  // Written by the checkpoint mission whenever its current checkpoint changes.
  Ref<SceneObject> target;

  void on_start() override;
  void on_frame() override;
};

}  // namespace tr
