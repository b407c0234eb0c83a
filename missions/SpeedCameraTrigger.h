#pragma once

#include <cstdint>

#include "platform/core/Reflection.h"

namespace tr {

// A speed camera's zone. The player's vehicle entering it is measured from the
// dashboard: at or above MaxSpeed the camera flashes, pays its reward into TotalCash,
// shows the HUD's success display and is gone (Parent inactive) for the rest of the
// visit; from 40 km/h up to below MaxSpeed it flashes and shows the failure display
// with the measured and the required speed, and stays armed; below 40 nothing
// happens. Other bodies change nothing.
class SpeedCameraTrigger final : public ComponentOf<SpeedCameraTrigger> {
 public:
  static void describe(Describe<SpeedCameraTrigger>& d);

  // The least speed a pass is measured at, for every camera.
  static constexpr std::int32_t kMeasuredFrom = 40;

  Ref<SceneObject> Parent;
  std::int32_t reward = 0;
  // The speed to reach or beat, km/h.
  std::int32_t MaxSpeed = 0;
  // The speed of the last pass, km/h.
  std::int32_t speed = 0;

  void on_trigger_enter(Collider& other) override;

 private:
  void flash();
};

}  // namespace tr
