#pragma once

#include <string>
#include <vector>

#include "gameplay/MissionsParent.h"
#include "missions/SideMissions.h"
#include "platform/core/Reflection.h"

namespace tr {

// Turns the side-mission table (content/missions/, format in missions/SideMissions.h)
// into the gameplay scene's side missions when it is created:
//   - per checkpoint mission n, a copy of `startZoneTemplate` across its start road
//     under `zonesParent` (its MissionStartTrigger offering mission n), and an inactive
//     "CheckpointMissionN" under `missionsRoot` with its CheckPointMissionScript, its
//     "StartPose" and its gates, copies of `gateTemplate`, inactive, in order;
//   - per destruction mission n, a copy of `destructionZoneTemplate` under
//     `zonesParent` (its DestructionStartTrigger offering mission n), and an inactive
//     "DestructionMissionN" with its DestructionMissionScript, its "ArenaStart" and the
//     arena's dynamic bodies (crates, barrels, cones, fence boards).
// They become `holder`'s Missions and Destruction, in table order. The zones' trigger
// volumes are sized for the road here. Place it after the city's builder, whose layout
// it reads, and before the gameplay handler.
class SideMissionsBuilder final : public ComponentOf<SideMissionsBuilder> {
 public:
  static void describe(Describe<SideMissionsBuilder>& d);
  static Instance<SideMissionsBuilder> instance;

  std::string missionsFile;
  Ref<SceneObject> gateTemplate;
  Ref<SceneObject> startZoneTemplate;
  Ref<SceneObject> destructionZoneTemplate;
  // A burning barrel: one stands inside each ring of barrels of an arena, and two at
  // the lot's far corners, burning all the time.
  Ref<SceneObject> fireTemplate;
  Ref<SceneObject> zonesParent;
  Ref<SceneObject> missionsRoot;
  Ref<MissionsParent> holder;

  void on_creation() override;

 private:
  SceneObject& make_checkpoint_mission(std::size_t number, const CheckpointMissionEntry& entry);
  SceneObject& make_destruction_mission(std::size_t number, const DestructionMissionEntry& entry);
  // A copy of a zone template across a road spot, its volume `depth` long and `height` high.
  SceneObject& place_zone(SceneObject& zone_template, const RoadSpot& spot, float depth, float height,
                          SceneObject& parent, const std::string& name);
};

}  // namespace tr
