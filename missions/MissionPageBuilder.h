#pragma once

#include <cstdint>

#include "missions/MissionsManager.h"
#include "platform/core/Reflection.h"

namespace tr {

// Lays out the mission list from one page template: when its object is first created
// it places one copy of `pageTemplate` per page under `pagesParent`, numbers the copies'
// labels, binds each button to `MissionsManager.SelectLevel` with its mission number,
// and hands the pages and frames to `manager` as its `missionparent` and `Hover` (both
// replaced). It runs at creation, so the lists are complete before the manager starts.
//
// A page holds as many missions as the template has buttons; there are as many pages
// as the game's missions fill.
class MissionPageBuilder final : public ComponentOf<MissionPageBuilder> {
 public:
  static void describe(Describe<MissionPageBuilder>& d);

  Ref<MissionsManager> manager;
  // A template whose root carries a MissionPage.
  Ref<SceneObject> pageTemplate;
  Ref<SceneObject> pagesParent;

  void on_creation() override;

 private:
  void build();
};

}  // namespace tr
