/*
 * The handler names registered here are what animation events call: one hides the warning part, if
 * one is linked, and the other the whole object this component sits on.
 */
#include "missions/SpeedCamFailed.h"

namespace tr {

void SpeedCamFailed::describe(Describe<SpeedCamFailed>& d) {
  d.name("SpeedCamFailed");
  d.field("SpeedCamWarning", &SpeedCamFailed::SpeedCamWarning);
  d.handler("DisableSpeedCamWarning", &SpeedCamFailed::DisableSpeedCamWarning);
  d.handler("DisableAllSpeedCamAnimation", &SpeedCamFailed::DisableAllSpeedCamAnimation);
}

void SpeedCamFailed::DisableSpeedCamWarning() {
  if (SpeedCamWarning) {
    SpeedCamWarning->set_active(false);
  }
}

void SpeedCamFailed::DisableAllSpeedCamAnimation() { object().set_active(false); }

}  // namespace tr
