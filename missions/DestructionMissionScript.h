#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// One destruction side mission: the arena and the player's start pose in it. It
// becomes the mission the HUD reads the first time its object is activated.
class DestructionMissionScript final : public ComponentOf<DestructionMissionScript> {
 public:
  static void describe(Describe<DestructionMissionScript>& d);
  // The destruction mission set up most recently.
  static Instance<DestructionMissionScript> instance;

  Ref<SceneObject> playerCarTransform;

  void on_creation() override;
};

}  // namespace tr
