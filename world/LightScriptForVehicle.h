#pragma once

#include "platform/core/Reflection.h"
#include "platform/render/Light.h"

namespace tr {

// Switches the vehicle's extra light off one second (scaled time) after the vehicle
// starts.
class LightScriptForVehicle final : public ComponentOf<LightScriptForVehicle> {
 public:
  static void describe(Describe<LightScriptForVehicle>& d);

  // The light to switch off; may be empty.
  Ref<Light> customlight;

  void on_start() override;

  Routine delay();
};

}  // namespace tr
