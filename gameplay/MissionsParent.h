#pragma once

#include <vector>

#include "platform/core/Reflection.h"

namespace tr {

// Holds the side-mission objects by mission number; the mission flow switches them.
class MissionsParent final : public ComponentOf<MissionsParent> {
 public:
  static void describe(Describe<MissionsParent>& d);
  static Instance<MissionsParent> instance;

  std::vector<Ref<SceneObject>> Missions;
  std::vector<Ref<SceneObject>> Destruction;

  void on_start() override;
};

}  // namespace tr
