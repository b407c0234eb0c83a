#pragma once

#include <vector>

#include "platform/core/Reflection.h"

namespace tr {

// One checkpoint side mission: the player's start pose and the chain of checkpoint
// zones to reach in order. It sets itself up each time its object is activated (by
// the HUD's start sequence): it becomes the mission the HUD and the zones read, shows
// only the first zone and aims the mission arrow at it.
class CheckPointMissionScript final : public ComponentOf<CheckPointMissionScript> {
 public:
  static void describe(Describe<CheckPointMissionScript>& d);
  // The checkpoint mission set up most recently.
  static Instance<CheckPointMissionScript> instance;

  Ref<SceneObject> MissionStartPlayerTransform;
  std::vector<Ref<SceneObject>> Checkpoints;
  std::int32_t currentCheckpoint = 0;

  void on_enabled() override;
};

}  // namespace tr
