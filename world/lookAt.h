#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// Keeps its object facing a transform set in the scene (a camera on its subject).
class lookAt final : public ComponentOf<lookAt> {
 public:
  static void describe(Describe<lookAt>& d);

  Ref<SceneObject> player;

  void on_frame() override;
};

}  // namespace tr
