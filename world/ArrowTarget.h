#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// Marks the goal the truck's arrow points at (the active level's bay).
class ArrowTarget final : public ComponentOf<ArrowTarget> {
 public:
  static void describe(Describe<ArrowTarget>& d);
  static Instance<ArrowTarget> instance;

  Ref<SceneObject> Target;

  void on_start() override;
};

}  // namespace tr
