#pragma once

#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "world/TrashLevels.h"
#include "world/TrashTruckMissions.h"

namespace tr {

// Turns the level table (content/levels/, format in world/TrashLevels.h) into the
// trash levels of the gameplay scene when it is created: one inactive "LevelN"
// object per entry under `levelsParent`, holding a copy of `bayTemplate` at the
// level's kerb (its volume sized for the truck and the level's margin, its markings
// round the volume, its container behind the truck's place) and the level's parked
// cars; they become `missions`' Levels, in table order. Place it after the city's
// builder, whose layout it reads, and before the missions' component starts.
class TrashLevelsBuilder final : public ComponentOf<TrashLevelsBuilder> {
 public:
  static void describe(Describe<TrashLevelsBuilder>& d);
  static Instance<TrashLevelsBuilder> instance;

  std::string levelsFile;
  Ref<SceneObject> bayTemplate;
  Ref<SceneObject> parkedCarTemplate;
  Ref<SceneObject> levelsParent;
  Ref<TrashTruckMissions> missions;

  void on_creation() override;

  // The bays as placed, in level order (empty when the table could not be used).
  [[nodiscard]] const std::vector<TrashBay>& bays() const { return bays_; }
  // The drive along the city's lanes from a vehicle's pose into a level's bay, in
  // world space; empty for a level that has no bay or no way there.
  [[nodiscard]] std::vector<Vec3> route_to_bay(std::size_t level, const Vec3& from, const Vec3& heading) const;

 private:
  SceneObject& make_level(std::size_t number, const TrashBay& bay);

  std::vector<TrashBay> bays_;        // in world space
  std::vector<TrashBay> local_bays_;  // in the city's own frame, as its plan is
};

}  // namespace tr
