/*
 * Registers a page's three parallel part lists under the names scenes use.
 */
#include "missions/MissionPage.h"

namespace tr {

void MissionPage::describe(Describe<MissionPage>& d) {
  d.name("MissionPage");
  d.field("Missions", &MissionPage::Missions);
  d.field("LevelText", &MissionPage::LevelText);
  d.field("Hover", &MissionPage::Hover);
}

}  // namespace tr
