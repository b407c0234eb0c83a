#pragma once

#include <vector>

#include "platform/core/Reflection.h"

namespace tr {

// Shows the layout of the trash level chosen on the mission list: entry SelectedLevel
// of `Levels`. A stored level the game does not have (an edited or corrupt profile)
// shows level 0, logged.
class TrashTruckMissions final : public ComponentOf<TrashTruckMissions> {
 public:
  static void describe(Describe<TrashTruckMissions>& d);

  std::int32_t CurrentLevel = 0;
  std::vector<Ref<SceneObject>> Levels;

  void on_start() override;
};

// The level a stored SelectedLevel stands for among `count` levels: itself when it is
// one of them, else level 0.
[[nodiscard]] std::size_t level_index_for(std::int32_t stored, std::size_t count);

}  // namespace tr
