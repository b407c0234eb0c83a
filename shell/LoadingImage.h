#pragma once

#include <vector>

#include "platform/core/Reflection.h"

namespace tr {

// The "loading" dots of a loading panel: one more every half second, then all cleared
// and the first shown again in the same step.
class LoadingImage final : public ComponentOf<LoadingImage> {
 public:
  static void describe(Describe<LoadingImage>& d);

  std::vector<Ref<SceneObject>> Dots;

  void on_start() override;
  Routine dots();
};

}  // namespace tr
