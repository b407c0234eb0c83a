/*
 * Checks two small vehicle components by stepping a test runtime. The light cases start a script
 * on a truck, let scaled time run to just before and just after one second, and look at the lamp
 * on both sides of that moment. The car tests build a drivable car, set the virtual axes and step
 * the physics, reading first the input that reached the car and then the speed that came of it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Light.h"
#include "platform/traffic/TrafficCar.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PhysicsTestRuntime.h"
#include "world/CarControl.h"
#include "world/LightScriptForVehicle.h"

namespace tr::test {
namespace {

// A vehicle with or without an extra light, and how long the game pauses right after
// the start.
struct LightCase {
  const char* name;
  bool with_light;
  double pause_for;  // seconds at time scale 0 right after the start
};
TR_PRINT_CASE_BY_NAME(LightCase)

class LightScriptForVehicleTest : public ::testing::TestWithParam<LightCase> {};

TEST_P(LightScriptForVehicleTest, switchesTheExtraLightOffOneSecondAfterStart) {
  const LightCase& c = GetParam();
  TestRuntime rt;
  SceneObject& truck = rt.runtime.active_scene()->create_object("Truck");
  Light* light = nullptr;
  if (c.with_light) {
    light = &truck.add_child("ExtraLight").add_component<Light>();
  }
  auto& script = truck.add_component<LightScriptForVehicle>();
  script.customlight = light;
  // One frame lets the script start while time still runs, so a pause that follows falls inside
  // its wait.
  rt.frames(1);
  // With time scale 0 the wait must not advance. In the 2.0 second case, a wait on real time would
  // have the lamp off before the check at 0.9.
  if (c.pause_for > 0.0) {
    rt.runtime.set_time_scale(0.0);
    rt.seconds(c.pause_for);
    rt.runtime.set_time_scale(1.0);
  }
  rt.seconds(0.9);
  if (light != nullptr) {
    EXPECT_TRUE(light->enabled()) << "still on before the second is up";
  }
  // 0.9 + 0.2 gives 1.1 scaled seconds, so the two checks bracket the one second mark with a
  // margin for frame length.
  rt.seconds(0.2);
  if (light != nullptr) {
    EXPECT_FALSE(light->enabled());
  }
  EXPECT_TRUE(script.enabled());
}

INSTANTIATE_TEST_SUITE_P(Vehicles, LightScriptForVehicleTest,
                         ::testing::Values(LightCase{"a vehicle with an extra light", true, 0.0},
                                           LightCase{"a paused game holds the wait", true, 2.0},
                                           LightCase{"a vehicle without one: nothing to do", false, 0.0}),
                         CaseNamer{});

// A traffic-kit car on a road, driven by CarControl from the axes.
struct AxisCar : PhysicsTestRuntime {
  AxisCar() {
    ground(100.0F, 400.0F, Vec3(0.0F, 0.0F, 150.0F));
    const VehicleDescription d = description_for(VehicleKind::Car);
    SceneObject& o = object("Car", Vec3(0.0F, 0.3F, 0.0F));
    o.set_layer(kTrafficLayer);
    o.add_component<RigidBody>().mass = float(d.mass);
    auto& chassis = o.add_component<BoxCollider>();
    chassis.center = d.chassis_center;
    // The description holds half extents while the collider takes the full size, hence the
    // doubling.
    chassis.size = d.chassis_half_extents * 2.0F;
    // TrafficCar has to be added before CarControl, whose on_creation looks it up on the same
    // object.
    car = &o.add_component<TrafficCar>();
    control = &o.add_component<CarControl>();
  }
  void axes(float horizontal, float vertical, float jump) {
    runtime.input().set_axis("Horizontal", horizontal);
    runtime.input().set_axis("Vertical", vertical);
    runtime.input().set_axis("Jump", jump);
  }
  TrafficCar* car = nullptr;
  CarControl* control = nullptr;
};

TEST(CarControlTest, passesVerticalAsAccelerationAndFootBrakeThenHandbrakeAndSteering) {
  AxisCar rt;
  EXPECT_EQ(rt.control->m_Car.get(), rt.car) << "looked up at creation";
  // Three different values, one of them negative, so that swapped axes or a lost sign would show
  // in the checks below.
  rt.axes(-0.3F, 0.6F, 0.2F);
  rt.steps(3);
  const TrafficCar::MoveInput& m = rt.car->last_move();
  EXPECT_FLOAT_EQ(m.acceleration, 0.6F);
  EXPECT_FLOAT_EQ(m.foot_brake, 0.6F);
  EXPECT_FLOAT_EQ(m.handbrake, 0.2F);
  EXPECT_FLOAT_EQ(m.steering, -0.3F);
}

TEST(CarControlTest, theOnePedalDrivesForwardAndBrakesIntoReverse) {
  AxisCar rt;
  rt.axes(0.0F, 1.0F, 0.0F);
  rt.steps(100);
  const float forward = rt.car->forward_speed();
  EXPECT_GT(forward, 5.0F) << "up drives forward (the autopilot stands aside)";
  rt.axes(0.0F, -1.0F, 0.0F);
  rt.steps(60);
  // Compared with the speed actually reached, so the check does not depend on an exact top speed:
  // from 10, it must fall below 6.
  EXPECT_LT(rt.car->forward_speed(), forward - 4.0F) << "down brakes";
  rt.steps(150);
  EXPECT_LT(rt.car->forward_speed(), -0.5F) << "and reverses once stopped";
}

}  // namespace
}  // namespace tr::test
