#pragma once

#include <vector>

#include "platform/core/Reflection.h"

namespace tr {

class RigidBody;

// One destruction side mission: the arena and the player's start pose in it. Each
// time its object is activated it becomes the mission the HUD reads, and every body
// of the arena below it is set back, at rest, to the pose it had when the mission was
// first activated, so a later run starts from an untouched arena.
class DestructionMissionScript final : public ComponentOf<DestructionMissionScript> {
 public:
  static void describe(Describe<DestructionMissionScript>& d);
  // The destruction mission set up most recently.
  static Instance<DestructionMissionScript> instance;

  Ref<SceneObject> playerCarTransform;

  void on_creation() override;
  void on_enabled() override;

 private:
  struct StartPose {
    Ref<RigidBody> body;
    Vec3 position{0.0F};
    Quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
  };
  std::vector<StartPose> start_poses_;
};

}  // namespace tr
