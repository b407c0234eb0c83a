#pragma once

#include <vector>

#include "platform/core/Reflection.h"

namespace tr {

// One checkpoint side mission: the player's start pose and the chain of checkpoint
// zones to reach in order. It sets itself up the first time its object is activated
// (by the HUD's start sequence), and becomes the mission the HUD reads.
class CheckPointMissionScript final : public ComponentOf<CheckPointMissionScript> {
 public:
  static void describe(Describe<CheckPointMissionScript>& d);
  // The checkpoint mission set up most recently.
  static Instance<CheckPointMissionScript> instance;

  Ref<SceneObject> MissionStartPlayerTransform;
  std::vector<Ref<SceneObject>> Checkpoints;
  std::int32_t currentCheckpoint = 0;

  void on_creation() override;
};

}  // namespace tr
