#pragma once

#include "platform/core/Reflection.h"
#include "platform/traffic/TrafficCar.h"

namespace tr {

// Drives a traffic-kit car directly from the virtual input axes, every physics step.
class CarControl final : public ComponentOf<CarControl> {
 public:
  static void describe(Describe<CarControl>& d);

  // The car-movement component on the same object, looked up at creation.
  Ref<TrafficCar> m_Car;

  void on_creation() override;
  void on_physics_step() override;
};

}  // namespace tr
