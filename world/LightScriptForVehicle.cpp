/*
 * Starts a routine that waits one second before it reads `customlight`, so the light held at that
 * moment is switched off; an empty reference is skipped.
 */
#include "world/LightScriptForVehicle.h"

namespace tr {

void LightScriptForVehicle::describe(Describe<LightScriptForVehicle>& d) {
  d.name("LightScriptForVehicle");
  d.field("customlight", &LightScriptForVehicle::customlight);
  d.handler("delay", &LightScriptForVehicle::delay);
}

void LightScriptForVehicle::on_start() { start_routine(delay()); }

Routine LightScriptForVehicle::delay() {
  co_await wait_seconds(1.0);
  if (Light* light = customlight.get()) {
    light->set_enabled(false);
  }
}

}  // namespace tr
