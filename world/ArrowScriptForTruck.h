#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// The arrow over the truck in a trash level: it turns towards the goal that an
// ArrowTarget marks, polling for one every frame until it has it.
class ArrowScriptForTruck final : public ComponentOf<ArrowScriptForTruck> {
 public:
  static void describe(Describe<ArrowScriptForTruck>& d);
  static Instance<ArrowScriptForTruck> instance;

  Ref<SceneObject> Arrow;
  Ref<SceneObject> target;

  void on_start() override;
  void on_frame() override;
};

}  // namespace tr
