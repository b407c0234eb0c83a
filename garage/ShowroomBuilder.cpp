/*
 * Turns each catalogue vehicle into a hidden display object, a hidden stats line and one entry in
 * each of the selection's lists. Everything is appended in a single loop, so position i means the
 * same vehicle in every list and in the catalogue. The selection later activates one pair at a
 * time.
 */
#include "garage/ShowroomBuilder.h"

#include <cmath>
#include <cstdio>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "world/VehicleCatalogue.h"

namespace tr {

void ShowroomBuilder::describe(Describe<ShowroomBuilder>& d) {
  d.name("ShowroomBuilder");
  d.field("catalogueFile", &ShowroomBuilder::catalogueFile);
  d.field("showroom", &ShowroomBuilder::showroom);
  d.field("statsParent", &ShowroomBuilder::statsParent);
  d.field("selection", &ShowroomBuilder::selection);
}

std::string stats_line(const VehicleBarFigures& f) {
  // snprintf cuts a longer line to fit the buffer. Figures are rounded, not truncated: 142.6 km/h
  // shows as 143, 8.46 s as 8.5 and 0.873 g as 0.87.
  char line[160];
  std::snprintf(line, sizeof line, "Top speed %.0f km/h   0-60 km/h %.1f s   Turning circle %.1f m   Grip %.2f g",
                static_cast<double>(f.top_speed_kmh), static_cast<double>(f.zero_to_sixty_s),
                static_cast<double>(f.turning_radius_m), static_cast<double>(f.lateral_grip_g));
  return line;
}

void ShowroomBuilder::on_creation() {
  if (!showroom || !statsParent || !selection) {
    report_error({"ShowroomBuilder", object().path()}, "showroom, statsParent and selection must be set");
    return;
  }
  const std::optional<VehicleCatalogue> catalogue = load_vehicle_catalogue(catalogueFile);
  if (!catalogue) {
    return;
  }
  VehicleSelection& s = *selection;
  // The loop only appends, so entries set in the scene must go first or they would shift every
  // catalogue index. This comes after the catalogue check, so a failed load clears nothing.
  s.Cars.clear();
  s.Stats.clear();
  s.Price.clear();
  s.Name.clear();
  s.EarningOnly.clear();
  s.SpeedValue.clear();
  s.AccelerationValue.clear();
  s.HandleValue.clear();
  s.GripValue.clear();
  // Worked out from the whole catalogue before the loop, which relies on one result per vehicle in
  // the same order.
  const std::vector<VehicleStatBars> bars = stat_bars(*catalogue);
  for (std::size_t i = 0; i < catalogue->vehicles.size(); ++i) {
    const CatalogueVehicle& v = catalogue->vehicles[i];
    SceneObject& display = showroom->add_child(v.id);
    add_vehicle_look(display, v);
    display.set_active(false);

    SceneObject& stats = statsParent->add_child(v.id);
    auto& rect = stats.add_component<UiRect>();
    // Anchors at 0 and 1 with no offsets stretch the line over its whole parent. All the lines
    // therefore share one place, and only one should be active.
    rect.anchor_min = Vec2(0.0F);
    rect.anchor_max = Vec2(1.0F);
    rect.offset_min = Vec2(0.0F);
    rect.offset_max = Vec2(0.0F);
    auto& text = stats.add_component<Text>();
    text.text = stats_line(v.figures);
    text.font_size = 20;
    stats.set_active(false);

    s.Cars.emplace_back(&display);
    s.Stats.emplace_back(&stats);
    s.Price.push_back(v.price);
    s.Name.push_back(v.name);
    s.EarningOnly.push_back(v.earning_only ? 1 : 0);
    s.SpeedValue.push_back(bars[i].speed);
    s.AccelerationValue.push_back(bars[i].acceleration);
    s.HandleValue.push_back(bars[i].handling);
    s.GripValue.push_back(bars[i].grip);
  }
}

}  // namespace tr
