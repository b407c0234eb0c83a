#pragma once

#include <vector>

#include "platform/core/Reflection.h"

namespace tr {

// The gameplay scene's central component: creates the player's vehicle, groups the
// city's optional content, switches it off while a side mission runs, and finishes
// checkpoint and destruction side missions.
class GameplayHandler final : public ComponentOf<GameplayHandler> {
 public:
  static void describe(Describe<GameplayHandler>& d);
  static Instance<GameplayHandler> instance;

  std::vector<Ref<SceneObject>> Cars;
  Ref<SceneObject> instantiatePoint;
  Ref<SceneObject> playerCar;
  Ref<SceneObject> Traffic;
  Ref<SceneObject> Pedestrians;
  Ref<SceneObject> missionTriggersParent;
  Ref<SceneObject> speedCamerasParent;
  Ref<SceneObject> itemsParent;
  Ref<SceneObject> DrivingCam;
  Ref<SceneObject> Arrow;
  std::int32_t CollectedCheckpoints = 0;
  std::int32_t currentMissionIndex = 0;
  Ref<SceneObject> InitialPosition;
  bool isMissionStarted = false;

  void on_creation() override;

  void DisableEverything();
  void EnableEverything();
  void CheckPointMissionComplete();
  void DestructionMissionComplete();
  Routine checkpointdelay();
  Routine destructiondelay();

 private:
  void set_player_kinematic(bool kinematic);
  void pay_and_show_complete();
};

// Vehicle template to create for a stored selection: the stored index when it is a
// valid index of the list, otherwise vehicle 0 (an edited or corrupt profile).
[[nodiscard]] std::size_t vehicle_index_for(std::int32_t stored, std::size_t count);

}  // namespace tr
