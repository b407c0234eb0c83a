#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// A marker that takes the player vehicle's heading (a compass needle, a map arrow):
// it looks along the vehicle's forward direction, not at its position. It keeps its
// last rotation once the vehicle is gone.
class ImageLookAt final : public ComponentOf<ImageLookAt> {
 public:
  static void describe(Describe<ImageLookAt>& d);
  static Instance<ImageLookAt> instance;

  Ref<SceneObject> player;

  void on_start() override;
  void on_frame() override;
};

}  // namespace tr
