#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Reflection.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/VehicleController.h"

namespace tr {

// The dashboard speed label: the player vehicle's speed in whole km/h, as decimal
// text ("0", "57"), in a Text label. The speed is the one along the vehicle's forward
// axis, rounded to the nearest whole number; reversing shows its magnitude, and the
// gear label beside it (if any) shows "R" while the gearbox is in reverse and nothing
// otherwise. The labels are brought up to date at every physics step (before that
// step's trigger events) and every frame, so whatever reads the speed in a trigger
// handler sees the speed of that step.
class Dashboard final : public ComponentOf<Dashboard> {
 public:
  static void describe(Describe<Dashboard>& d);
  static Instance<Dashboard> instance;

  // Whole km/h shown for a forward speed in m/s.
  [[nodiscard]] static std::int32_t shown_speed(float forward_speed);

  // The speed last written to the label.
  [[nodiscard]] std::int32_t speed() const { return speed_; }
  [[nodiscard]] Text* text() const;
  // Writes the current speed now.
  void refresh();

  void on_creation() override;
  void on_physics_step() override;
  void on_frame() override;

  // The label to write; empty means the Text on the dashboard's own object.
  Ref<Text> label;
  // Beside the speed: "R" in reverse; empty means no gear label.
  Ref<Text> gear_label;
  // The vehicle to show; empty means the player vehicle.
  Ref<VehicleController> vehicle;

 private:
  std::int32_t speed_ = 0;
};

}  // namespace tr
