#pragma once

#include <string>

#include "platform/core/Reflection.h"

namespace tr {

// Turns the pickup table (content/world/, format in world/Pickups.h) into the gameplay
// scene's pickups when it is created: per entry a copy of its kind's template (tagged
// with the kind, carrying an ItemsScript and a trigger volume) under `itemsParent`,
// named after the entry, standing on the ground where the entry says. An entry outside
// the city's blocks is logged and left out. Place it after the city's builder.
class PickupsBuilder final : public ComponentOf<PickupsBuilder> {
 public:
  static void describe(Describe<PickupsBuilder>& d);

  std::string pickupsFile;
  Ref<SceneObject> itemsParent;
  Ref<SceneObject> cashTemplate;
  Ref<SceneObject> coinTemplate;
  Ref<SceneObject> cupTemplate;
  Ref<SceneObject> diamondTemplate;
  Ref<SceneObject> giftTemplate;

  void on_creation() override;
};

}  // namespace tr
