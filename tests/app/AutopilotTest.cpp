#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/Autopilot.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/PhysicsTestRuntime.h"
#include "world/CityBuilder.h"

namespace tr::test {
namespace {

constexpr float kKmh = 1.0F / 3.6F;

// The shipped city as the game builds it (its kerbs, trunks, lamp posts and walls),
// without traffic or people, and the free truck at the first corner of the city's
// loop, heading for the second.
struct CityDrive : PhysicsTestRuntime {
  explicit CityDrive(const std::filesystem::path& content) : PhysicsTestRuntime(content) {
    // Built as it comes to life, so its file is set while the object is asleep.
    SceneObject& city = object("City");
    city.set_active(false);
    city.add_component<CityBuilder>().cityFile = "cities/eastfield.json";
    city.set_active(true);
    runtime.advance(Time::kFixedStep);
    route = city.get_component<CityBuilder>()->route();
  }

  SceneObject& truck_at_start() {
    const VehicleDescription d = description_for(VehicleKind::Truck);
    const Vec3 ahead = route.at(1) - route.at(0);
    SceneObject& o = object("Truck", route.at(0) + glm::normalize(ahead) * 10.0F + Vec3(0.0F, 0.3F, 0.0F));
    o.set_euler_angles(Vec3(0.0F, glm::degrees(std::atan2(ahead.x, ahead.z)), 0.0F));
    o.add_component<RigidBody>().mass = float(d.mass);
    auto& chassis = o.add_component<BoxCollider>();
    chassis.center = d.chassis_center;
    chassis.size = d.chassis_half_extents * 2.0F;
    auto& controller = o.add_component<VehicleController>();
    controller.is_player = true;
    return o;
  }

  std::vector<Vec3> route;
};

// Two minutes round the city's streets at 40 km/h: the truck never stops on a prop
// (a trunk, a lamp post or a kerb would hold it below walking pace) and so covers the
// distance such a drive should.
TEST(AutopilotTest, drivesTwoMinutesThroughTheCityWithoutStoppingOnAProp) {
  CityDrive drive(std::filesystem::path(TR_CONTENT_DIR));
  ASSERT_GE(drive.route.size(), 4U);
  SceneObject& truck = drive.truck_at_start();
  const VehicleController& controller = *truck.get_component<VehicleController>();
  Autopilot pilot(drive.route, 40.0F);
  const int steps = static_cast<int>(120.0 / Time::kFixedStep);
  const int warm_up = static_cast<int>(8.0 / Time::kFixedStep);
  float slowest = 1e9F;
  float fastest = 0.0F;
  double slowest_at = 0.0;
  for (int i = 0; i < steps; ++i) {
    pilot.drive(drive.runtime.input(), truck, Time::kFixedStep);
    drive.steps(1);
    if (i >= warm_up) {
      const float speed = controller.forward_speed();
      if (speed < slowest) {
        slowest = speed;
        slowest_at = i * Time::kFixedStep;
      }
      fastest = std::max(fastest, speed);
    }
  }
  EXPECT_GT(slowest, 10.0F * kKmh) << "slowest " << slowest / kKmh << " km/h at " << slowest_at << " s, at "
                                   << truck.position().x << ", " << truck.position().z;
  EXPECT_GT(fastest, 36.0F * kKmh);
  EXPECT_GT(pilot.distance(), 900.0);
  EXPECT_GT(truck.up().y, 0.95F) << "on its wheels";
}

}  // namespace
}  // namespace tr::test
