/*
 * Reads the stored SelectedLevel at start and switches that one layout on; the others are not
 * touched, so they must already be inactive.
 */
#include "world/TrashTruckMissions.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace tr {

void TrashTruckMissions::describe(Describe<TrashTruckMissions>& d) {
  d.name("TrashTruckMissions");
  d.field("CurrentLevel", &TrashTruckMissions::CurrentLevel);
  d.field("Levels", &TrashTruckMissions::Levels);
}

// Of 10 levels, 3 gives 3, while -1 and 10 give 0. A count of 0 also gives 0, so callers must rule
// out an empty list first.
std::size_t level_index_for(std::int32_t stored, std::size_t count) {
  return stored >= 0 && static_cast<std::size_t>(stored) < count ? static_cast<std::size_t>(stored) : 0;
}

void TrashTruckMissions::on_start() {
  if (Levels.empty()) {
    report_error("TrashTruckMissions", "no level layouts in Levels; no level is shown");
    return;
  }
  const std::int32_t stored = Runtime::current().store().get_int("SelectedLevel");
  const std::size_t index = level_index_for(stored, Levels.size());
  // Compared as signed 64-bit values, so a negative stored number is seen to differ.
  if (static_cast<std::int64_t>(index) != stored) {
    report_error("TrashTruckMissions", "stored SelectedLevel ", stored, " is not a level of the game (0..",
                 Levels.size() - 1, "); level 0 is shown");
  }
  if (!Levels[index]) {
    report_error("TrashTruckMissions", "the layout of level ", index, " is missing");
    return;
  }
  Levels[index]->set_active(true);
}

}  // namespace tr
