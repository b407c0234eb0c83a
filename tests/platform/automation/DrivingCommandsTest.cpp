#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "platform/automation/Harness.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/Dashboard.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/PhysicsTestRuntime.h"

namespace tr::test {
namespace {

// A parking bay: counts the player's colliders entering its trigger volume.
class Bay final : public ComponentOf<Bay> {
 public:
  static void describe(Describe<Bay>& d) { d.name("Bay"); }
  void on_trigger_enter(Collider& other) override {
    if (other.object().tag() == "Player") {
      ++entered;
    }
  }
  int entered = 0;
};

// A street with the player's truck, its dashboard, a parking lot turned a quarter right
// and a sign with no trigger volume.
class DrivingCommandsTest : public ::testing::Test, public PhysicsTestRuntime {
 protected:
  DrivingCommandsTest() {
    runtime.types().add<Bay>();
    runtime.types().add<Text>();
    ground(400.0F, 400.0F);
    const VehicleDescription d = description_for(VehicleKind::Truck);
    truck = &object("Truck", Vec3(0.0F, 0.3F, 0.0F));
    truck->set_tag("Player");
    truck->add_component<RigidBody>().mass = float(d.mass);
    auto& chassis = truck->add_component<BoxCollider>();
    chassis.center = d.chassis_center;
    chassis.size = d.chassis_half_extents * 2.0F;
    truck->add_component<VehicleController>().is_player = true;
    SceneObject& speed = object("Speed");
    speed.add_component<Text>();
    speed.add_component<Dashboard>();
    // The bay's component on the lot, its volume (which gets the trigger calls) below.
    SceneObject& lot = object("Lot", Vec3(30.0F, 2.0F, 20.0F));
    lot.set_euler_angles(Vec3(0.0F, 90.0F, 0.0F));
    lot.add_component<Bay>();
    SceneObject& volume = lot.add_child("Volume");
    auto& box = volume.add_component<BoxCollider>();
    box.size = Vec3(4.0F, 4.0F, 10.0F);
    box.is_trigger = true;
    bay = &volume.add_component<Bay>();
    object("Sign", Vec3(-30.0F, 0.0F, 0.0F)).add_component<Bay>();
    frames(10);
  }

  bool run(const std::string& script) {
    HarnessTarget target;
    target.runtime = [this] { return &runtime; };
    target.store = &store;
    target.start = [](const std::string&) { return true; };
    Harness harness(target, out);
    const bool ok = harness.run(script);
    passed = harness.passed();
    failed = harness.failed();
    errors = harness.errors();
    return ok;
  }

  SceneObject* truck = nullptr;
  Bay* bay = nullptr;
  std::ostringstream out;
  int passed = 0;
  int failed = 0;
  int errors = 0;
};

TEST_F(DrivingCommandsTest, placePlayerSetsTheVehicleDownInTheVolumeAtRest) {
  truck->get_component<RigidBody>()->set_velocity(Vec3(0.0F, 0.0F, 15.0F));
  ASSERT_TRUE(run("place-player Bay@Lot\nframes 60\nexpect speed 0\n")) << out.str();
  EXPECT_NEAR(truck->position().x, 30.0F, 0.05F);
  EXPECT_NEAR(truck->position().z, 20.0F, 0.05F);
  EXPECT_NEAR(truck->position().y, 0.0F, 0.3F) << "on the ground, not at the volume's centre";
  EXPECT_GT(glm::dot(truck->forward(), Vec3(1.0F, 0.0F, 0.0F)), 0.999F) << "upright, facing the bay's way";
  EXPECT_EQ(bay->entered, 1);
}

TEST_F(DrivingCommandsTest, speedShowsOnTheDashboardAtTheNextFrame) {
  EXPECT_TRUE(run("speed 72\nframes 1\nexpect speed 72\nexpect speed-at-least 70\n")) << out.str();
  EXPECT_EQ(passed, 2);
  EXPECT_FALSE(run("expect speed-at-least 90\n"));
  EXPECT_NE(out.str().find("FAIL line 1: dashboard speed 72, expected at least 90"), std::string::npos) << out.str();
}

TEST_F(DrivingCommandsTest, axisHoldsUntilChanged) {
  ASSERT_TRUE(run("axis Vertical 1\nwait 3\nexpect speed-at-least 20\naxis Vertical 0\n")) << out.str();
  EXPECT_EQ(runtime.input().axis("Vertical"), 0.0F);
}

TEST_F(DrivingCommandsTest, badLinesAreErrors) {
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"speed fast", "speed takes a number of km/h"},
      {"axis Vertical", "usage: axis NAME VALUE"},
      {"axis Vertical up", "axis takes a number"},
      {"place-player Nowhere", "unknown component type Nowhere"},
      {"place-player Bay@Sign", "has no live trigger volume"},
      {"expect speed 4.5", "expected a whole number of km/h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    out.str("");
    EXPECT_FALSE(run(std::string(c.line) + "\n"));
    EXPECT_EQ(errors, 1);
    EXPECT_NE(out.str().find(c.says), std::string::npos) << out.str();
  }
  truck->get_component<RigidBody>()->set_kinematic(true);
  out.str("");
  EXPECT_FALSE(run("speed 50\n"));
  EXPECT_NE(out.str().find("frozen"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace tr::test
