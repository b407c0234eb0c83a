#pragma once

#include <vector>

#include "platform/core/Reflection.h"

namespace tr {

// The root of the mission list's page template: names the parts of one page, so that
// each copy of the template knows its own buttons, labels and frames (a template copy
// points these at the copy's objects).
class MissionPage final : public ComponentOf<MissionPage> {
 public:
  static void describe(Describe<MissionPage>& d);

  // The page's mission buttons, in order.
  std::vector<Ref<SceneObject>> Missions;
  // Parallel to Missions: the objects carrying each button's number label.
  std::vector<Ref<SceneObject>> LevelText;
  // Parallel to Missions: each button's highlight frame.
  std::vector<Ref<SceneObject>> Hover;
};

}  // namespace tr
