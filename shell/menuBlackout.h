#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// Hook of the menu's blackout overlay: an event of its fade animation shows the loading
// icon once the screen is dark.
class menuBlackout final : public ComponentOf<menuBlackout> {
 public:
  static void describe(Describe<menuBlackout>& d);

  Ref<SceneObject> Loading;

  void EnableLoadingIcon();
};

}  // namespace tr
