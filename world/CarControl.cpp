#include "world/CarControl.h"

#include "platform/core/Runtime.h"

namespace tr {

void CarControl::describe(Describe<CarControl>& d) {
  d.name("CarControl");
  d.field("m_Car", &CarControl::m_Car);
}

void CarControl::on_creation() { m_Car = object().get_component<TrafficCar>(); }

void CarControl::on_physics_step() {
  const Input& input = Runtime::current().input();
  const float steering = input.axis("Horizontal");
  const float acceleration = input.axis("Vertical");
  const float handbrake = input.axis("Jump");
  if (TrafficCar* car = m_Car.get()) {
    // The vertical axis is both the accelerator and the foot brake.
    car->move(acceleration, acceleration, handbrake, steering);
  }
}

}  // namespace tr
