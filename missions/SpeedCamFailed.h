#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// On the HUD's speed-camera failure display: two animation-event hooks that hide it
// again, its warning part first, then the whole display.
class SpeedCamFailed final : public ComponentOf<SpeedCamFailed> {
 public:
  static void describe(Describe<SpeedCamFailed>& d);

  Ref<SceneObject> SpeedCamWarning;

  void DisableSpeedCamWarning();
  void DisableAllSpeedCamAnimation();
};

}  // namespace tr
