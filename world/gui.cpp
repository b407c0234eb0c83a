/*
 * Switches a scene between day and night from an on-screen button or the registered Toggle
 * handler. The label in `name` doubles as the state that decides which way a press goes.
 * capture_day records the sun and ambient light once, before anything is changed; restore_day and
 * on_destruction write those values back. set_night_lights is the one place that switches the
 * vehicle, scene and city lamps together.
 */
#include "world/gui.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/RenderSettings.h"
#include "platform/traffic/TrafficCar.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "world/CityBuilder.h"

namespace tr {

void gui::describe(Describe<gui>& d) {
  d.name("gui");
  d.field("mat", &gui::mat);
  d.field("mat1", &gui::mat1);
  d.field("name", &gui::name);
  d.field("sun", &gui::sun);
  d.field("nightLights", &gui::nightLights);
  d.field("nightAmbient", &gui::nightAmbient);
  d.handler("Toggle", &gui::Toggle);
}

void gui::on_start() { capture_day(); }

void gui::capture_day() {
  // Runs once only: a second capture at night would record the dimmed sun and night ambient as the
  // day to return to.
  if (started_) {
    return;
  }
  started_ = true;
  // The city's sun is a fallback and does not replace a light set in the scene.
  if (!sun && CityBuilder::instance) {
    sun = CityBuilder::instance->sun();
  }
  if (sun) {
    day_sun_ = sun->intensity;
  }
  if (const RenderSettings* settings = Runtime::current().system<RenderSettings>()) {
    day_ambient_ = settings->ambient_light;
  }
  // Starts with the lamps off, to match the daylight just captured.
  set_night_lights(false);
}

void gui::on_frame() {
  UiSystem* ui = Runtime::current().system<UiSystem>();
  if (ui != nullptr && ui->gui_button(Rect{10.0F, 10.0F, 150.0F, 100.0F}, name)) {
    Toggle();
  }
}

void gui::Toggle() {
  // Pressed before it ever showed (an animation event, a script): the day it leaves is
  // the scene's as it is now.
  capture_day();
  Runtime& runtime = Runtime::current();
  RenderSettings* settings = runtime.system<RenderSettings>();
  // Compares the label itself, so any text other than "DAY" takes the branch back to day.
  if (name == "DAY") {
    if (settings != nullptr) {
      settings->set_sky_material(mat ? mat->copy(mat->name() + " (sky)") : nullptr);
      settings->ambient_light = nightAmbient;
    }
    name = "NIGHT";
    if (sun) {
      sun->intensity = 0.1F;
    }
    set_night_lights(true);
    night_ = true;
  } else {
    if (settings != nullptr) {
      settings->set_sky_material(mat1 ? mat1->copy(mat1->name() + " (sky)") : nullptr);
    }
    name = "DAY";
    restore_day();
  }
  log_info("gui: sky material " + (mat ? mat->name() : std::string("(none)")));
}

void gui::restore_day() {
  if (RenderSettings* settings = Runtime::current().system<RenderSettings>()) {
    settings->ambient_light = day_ambient_;
  }
  // Back to the sun the scene had (a day without sun would be as dark as the night).
  if (sun) {
    sun->intensity = day_sun_;
  }
  set_night_lights(false);
  night_ = false;
}

void gui::set_night_lights(bool on) {
  // The vehicles' head lights: the player's and every traffic car's, those that
  // join later included.
  if (VehicleController* player = VehicleController::player.get()) {
    player->set_lights(on);
  }
  // A flag shared by all traffic cars, which is why no list of cars is needed here.
  TrafficCar::head_lights_on = on;
  if (nightLights) {
    for (Light* light : nightLights->get_components_in_children<Light>(true)) {
      light->set_enabled(on);
    }
  }
  if (CityBuilder::instance) {
    for (const Ref<Light>& light : CityBuilder::instance->street_lights()) {
      // An entry in the city's list can be empty, so each is checked before use.
      if (light) {
        light->set_enabled(on);
      }
    }
  }
}

void gui::on_destruction() {
  // Without a capture, day_ambient_ holds only its default, and writing it would overwrite an
  // ambient light this object never touched.
  if (!started_) {
    return;
  }
  // The flag is static and outlives this object, so it is cleared for whatever scene comes next.
  TrafficCar::head_lights_on = false;
  if (RenderSettings* settings = Runtime::current().system<RenderSettings>()) {
    settings->set_sky_material(nullptr);
    settings->ambient_light = day_ambient_;
  }
}

}  // namespace tr
