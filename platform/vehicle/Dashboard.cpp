/*
 * Keeps a speed label and an optional gear label in step with one vehicle. Creation, physics steps
 * and frames all lead to the same refresh, which picks the vehicle, stores its rounded speed and
 * then rewrites whichever text is out of date.
 */
#include "platform/vehicle/Dashboard.h"

#include <cmath>
#include <limits>

namespace tr {

Instance<Dashboard> Dashboard::instance;

void Dashboard::describe(Describe<Dashboard>& d) {
  d.name("Dashboard");
  d.field("label", &Dashboard::label);
  d.field("gear_label", &Dashboard::gear_label);
  d.field("vehicle", &Dashboard::vehicle);
}

std::int32_t Dashboard::shown_speed(float forward_speed) {
  // For example, -15.8 m/s has the magnitude 56.88 km/h and shows as 57. NaN and infinity have no
  // whole-number form, so they show 0.
  const double kmh = std::abs(double(forward_speed)) * 3.6;
  if (!std::isfinite(kmh)) {
    return 0;
  }
  return static_cast<std::int32_t>(std::min(std::lround(kmh), long(std::numeric_limits<std::int32_t>::max())));
}

Text* Dashboard::text() const { return label ? label.get() : object().get_component<Text>(); }

void Dashboard::refresh() {
  const VehicleController* shown = vehicle ? vehicle.get() : VehicleController::player.get();
  speed_ = shown != nullptr ? shown_speed(shown->forward_speed()) : 0;
  if (Text* t = text()) {
    std::string s = std::to_string(speed_);
    if (t->text != s) {
      t->text = std::move(s);
    }
  }
  if (Text* g = gear_label.get()) {
    const char* gear = shown != nullptr && shown->in_reverse() ? "R" : "";
    if (g->text != gear) {
      g->text = gear;
    }
  }
}

void Dashboard::on_creation() {
  instance = this;
  refresh();
}

void Dashboard::on_physics_step() { refresh(); }

void Dashboard::on_frame() { refresh(); }

}  // namespace tr
