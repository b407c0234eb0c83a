/*
 * Runs vehicles, the dashboard and the driving camera in a real physics world and checks the speed
 * shown, top speed and braking, kerbs and posts, engine pitch, repeatability and the camera's
 * place. The vehicle() helper builds a body, box and controller from the description of its kind.
 * A test then steers it through set_controls, through the input axes when it is the player's, or
 * by setting the body's velocity, and steps the world before it looks. Physics runs at 50 steps a
 * second, so step counts stand for time: 150 steps are 3 s.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/Dashboard.h"
#include "platform/vehicle/DrivingCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PhysicsTestRuntime.h"

namespace tr::test {
namespace {

// One km/h in m/s. Multiply by it to turn km/h into m/s (36 * kKmh is 10 m/s) and divide by it to
// go back.
constexpr float kKmh = 1.0F / 3.6F;

// A vehicle as the templates build one: chassis body, chassis box collider, controller.
SceneObject& vehicle(PhysicsTestRuntime& rt, VehicleKind kind, const Vec3& at, bool player,
                     const std::string& name = "Vehicle") {
  const VehicleDescription d = description_for(kind);
  SceneObject& o = rt.object(name, at);
  // Vehicles that are not the player's get this tag too; is_player below is what tells them apart.
  o.set_tag("Player");
  o.add_component<RigidBody>().mass = float(d.mass);
  auto& chassis = o.add_component<BoxCollider>();
  chassis.center = d.chassis_center;
  // The description holds half extents, while the collider takes full sizes.
  chassis.size = d.chassis_half_extents * 2.0F;
  auto& controller = o.add_component<VehicleController>();
  controller.vehicle = kind;
  controller.is_player = player;
  return o;
}

// Dereferences without a check, so the object has to carry a VehicleController, as those from
// vehicle() do.
VehicleController& controller_of(SceneObject& o) { return *o.get_component<VehicleController>(); }

// Reads the dashboard when a body enters its volume, as a speed camera does.
class SpeedReader final : public ComponentOf<SpeedReader> {
 public:
  static void describe(Describe<SpeedReader>& d) { d.name("SpeedReader"); }
  // Copies the label's text at the moment of contact, so the test learns what was shown during the
  // step and not after it. Needs a live Dashboard.
  void on_trigger_enter(Collider& /*other*/) override { read = Dashboard::instance->text()->text; }
  // Stays empty if the trigger never fires, so a missed contact fails the comparison as well.
  std::string read;
};

// A truck hanging in the air without gravity: no wheel touches a road, so the velocity a test sets
// is not changed by tyres or a fall before the dashboard reads it.
struct DashboardRoom : PhysicsTestRuntime {
  DashboardRoom() {
    physics->world().set_gravity(Vec3(0.0F));
    SceneObject& label = object("Speed");
    // No label is assigned to this dashboard, unlike in the reverse test; it has the Text on its
    // own object to write to.
    label.add_component<Text>();
    dashboard = &label.add_component<Dashboard>();
    truck = &vehicle(*this, VehicleKind::Truck, Vec3(0.0F, 5.0F, 0.0F), true);
  }
  Dashboard* dashboard = nullptr;
  SceneObject* truck = nullptr;
};

// The vehicle's heading and velocity, and the speed the dashboard shows.
struct SpeedShownCase {
  const char* name;
  float yaw_degrees;
  Vec3 velocity;
  const char* shown;
};
TR_PRINT_CASE_BY_NAME(SpeedShownCase)

class DashboardSpeedTest : public ::testing::TestWithParam<SpeedShownCase> {};

TEST_P(DashboardSpeedTest, showsWholeKmhAlongTheForwardAxis) {
  const SpeedShownCase& c = GetParam();
  DashboardRoom room;
  // The turn is stepped through first, so the velocity goes to a body that already has its new
  // heading.
  room.truck->set_euler_angles(Vec3(0.0F, c.yaw_degrees, 0.0F));
  room.steps(1);
  room.truck->get_component<RigidBody>()->set_velocity(c.velocity);
  room.steps(1);
  EXPECT_EQ(room.dashboard->text()->text, c.shown);
  EXPECT_EQ(std::to_string(room.dashboard->speed()), c.shown);
}

// Forward is +Z at yaw 0 and +X at yaw 90. So at yaw 90, 72 km/h along X counts in full, while 40
// km/h along Z is purely sideways and shows 0. Only the part along the forward axis counts,
// without its sign: -18 shows 18.
INSTANTIATE_TEST_SUITE_P(
    Velocities, DashboardSpeedTest,
    ::testing::Values(SpeedShownCase{"forward", 0.0F, {0.0F, 0.0F, 36.0F * kKmh}, "36"},
                      SpeedShownCase{"reversing shows the magnitude", 0.0F, {0.0F, 0.0F, -18.0F * kKmh}, "18"},
                      SpeedShownCase{"the vehicle's own forward axis counts", 90.0F, {72.0F * kKmh, 0.0F, 0.0F}, "72"},
                      SpeedShownCase{"sliding sideways is not speed", 90.0F, {0.0F, 0.0F, 40.0F * kKmh}, "0"},
                      SpeedShownCase{"rounded up from half a km/h", 0.0F, {0.0F, 0.0F, 0.6F * kKmh}, "1"},
                      SpeedShownCase{"rounded down below half", 0.0F, {0.0F, 0.0F, 0.4F * kKmh}, "0"}),
    CaseNamer{});

TEST(DashboardTest, aTriggerHandlerInTheSameStepReadsTheNewSpeed) {
  DashboardRoom room;
  SceneObject& camera = room.object("Camera", Vec3(0.0F, 5.0F, 40.0F));
  auto& zone = camera.add_component<BoxCollider>();
  // The zone reaches from z = 35 to z = 45, well clear of the truck at z = 0.
  zone.size = Vec3(10.0F);
  zone.is_trigger = true;
  auto& reader = camera.add_component<SpeedReader>();
  // One step with the truck outside the zone and at rest, so contact begins in the step under test
  // and an outdated label would read 0, not 80.
  room.steps(1);
  auto& body = *room.truck->get_component<RigidBody>();
  body.teleport(Vec3(0.0F, 5.0F, 40.0F), Quat(1.0F, 0.0F, 0.0F, 0.0F));
  // 80 km/h is 22.2 m/s, or about 0.44 m in one step, so the truck is still inside the zone when
  // the step ends.
  body.set_velocity(Vec3(0.0F, 0.0F, 80.0F * kKmh));
  room.steps(1);
  EXPECT_EQ(reader.read, "80");
}

// Backing up shows "R" beside the speed until the truck is driven forward again; the
// speed label itself stays a bare number (speed cameras read it).
TEST(DashboardTest, showsRBesideTheSpeedWhileInReverse) {
  PhysicsTestRuntime rt;
  rt.ground(40.0F, 400.0F);
  SceneObject& panel = rt.object("Speedometer");
  auto& speed = panel.add_child("Speed").add_component<Text>();
  auto& gear = panel.add_child("Gear").add_component<Text>();
  auto& dashboard = panel.add_component<Dashboard>();
  // The speed and the gear have separate labels on child objects, so both are assigned by hand.
  dashboard.label = &speed;
  dashboard.gear_label = &gear;
  SceneObject& truck = vehicle(rt, VehicleKind::Truck, Vec3(0.0F, 0.3F, 0.0F), true);
  // A second to settle on its wheels; a truck at rest shows no gear letter.
  rt.steps(50);
  EXPECT_EQ(gear.text, "");
  // From a standstill a negative axis backs the truck up, while on a truck rolling forward it
  // brakes.
  rt.runtime.input().set_axis("Vertical", -1.0F);
  rt.steps(150);
  ASSERT_LT(controller_of(truck).forward_speed(), -1.0F);
  EXPECT_EQ(gear.text, "R");
  // The speed is negative here, so this also checks that neither a minus sign nor the R gets into
  // the speed label.
  EXPECT_EQ(speed.text, std::to_string(Dashboard::shown_speed(controller_of(truck).forward_speed())));
  rt.runtime.input().set_axis("Vertical", 1.0F);
  // Three seconds have to be enough to stop the backward roll and then pass 1 m/s forward.
  rt.steps(150);
  ASSERT_GT(controller_of(truck).forward_speed(), 1.0F);
  EXPECT_EQ(gear.text, "");
}

// A kind of vehicle, the band its top speed lies in and the distance it stops within.
struct TopSpeedCase {
  const char* name;
  VehicleKind kind;
  float top_low;      // km/h
  float top_high;     // km/h
  float stop_within;  // m, from top speed
};
TR_PRINT_CASE_BY_NAME(TopSpeedCase)

class VehicleControllerTopSpeedTest : public ::testing::TestWithParam<TopSpeedCase> {};

TEST_P(VehicleControllerTopSpeedTest, reachesTopSpeedOnAFlatRoadAndStopsUnderBrakes) {
  const TopSpeedCase& c = GetParam();
  PhysicsTestRuntime rt;
  // The road runs from z = -100 to z = 5900. Even at 170 km/h, 70 s cover about 3300 m, so the
  // vehicle cannot run out of road before it has braked.
  rt.ground(40.0F, 6000.0F, Vec3(0.0F, 0.0F, 2900.0F));
  // Not the player's vehicle, so the input axes do not replace the controls set below.
  SceneObject& o = vehicle(rt, c.kind, Vec3(0.0F, 0.3F, 0.0F), false);
  VehicleController& v = controller_of(o);
  v.set_controls({0.0F, 1.0F, 0.0F});
  // 70 s at full throttle, after which the speed is taken as the top speed.
  rt.steps(50 * 70);
  const float top = v.forward_speed() / kKmh;
  EXPECT_GE(top, c.top_low);
  EXPECT_LE(top, c.top_high);
  EXPECT_NEAR(o.position().x, 0.0F, 1.0F) << "runs straight";

  const Vec3 braking_at = o.position();
  v.set_controls({0.0F, -1.0F, 0.0F});
  int steps = 0;
  // Ends just above zero because the same control would go on to drive the vehicle backwards. The
  // limit of 1500 steps, or 30 s, keeps a vehicle that never stops from hanging the test; the
  // check after the loop then fails.
  while (v.forward_speed() > 0.3F && steps < 50 * 30) {
    rt.steps(1);
    ++steps;
  }
  EXPECT_LT(v.forward_speed(), 0.3F);
  EXPECT_LE(glm::distance(o.position(), braking_at), c.stop_within);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, VehicleControllerTopSpeedTest,
                         ::testing::Values(TopSpeedCase{"garbage truck", VehicleKind::Truck, 95.0F, 106.0F, 85.0F},
                                           TopSpeedCase{"light car", VehicleKind::Car, 115.0F, 170.0F, 140.0F}),
                         CaseNamer{});

// What a truck drifting off its lane meets on a pavement: the kerb (a 15 cm slab) it
// climbs, and a trunk or lamp post (a thin round post) its front corner clips; neither
// holds it (a square post would: the corner meets a flat face square on).
struct PavementCase {
  const char* name;
  float heading_degrees;  // from +Z towards +X
  bool kerb;
  bool post;
};
TR_PRINT_CASE_BY_NAME(PavementCase)

class VehicleControllerPavementTest : public ::testing::TestWithParam<PavementCase> {};

TEST_P(VehicleControllerPavementTest, aTruckClimbsTheKerbAndGlancesOffAPostItClips) {
  const PavementCase& c = GetParam();
  PhysicsTestRuntime rt;
  rt.ground(200.0F, 400.0F, Vec3(0.0F, 0.0F, 150.0F));
  if (c.kerb) {
    // 100 m wide and centred on x = 54, the slab starts at x = 4 with its top 0.15 m up, so a
    // truck leaving x = 0 at 12 degrees towards +X runs into its edge.
    SceneObject& pavement = rt.object("Pavement", Vec3(54.0F, 0.075F, 150.0F));
    pavement.add_component<BoxCollider>().size = Vec3(100.0F, 0.15F, 400.0F);
  }
  if (c.post) {
    // Where the truck's right side passes 6 cm inside its edge.
    const float half_width = description_for(VehicleKind::Truck).chassis_half_extents.x;
    // 0.175 is the post's radius, half of the 0.35 scale below. Its near side is therefore at
    // half_width - 0.06, which holds as long as the truck starts at x = 0 and drives straight
    // ahead.
    SceneObject& post = rt.object("Post", Vec3(half_width + 0.175F - 0.06F, 3.0F, 30.0F));
    post.set_local_scale(Vec3(0.35F, 6.0F, 0.35F));
    post.add_component<CylinderCollider>();
  }
  SceneObject& truck = vehicle(rt, VehicleKind::Truck, Vec3(0.0F, 0.3F, 0.0F), false);
  truck.set_euler_angles(Vec3(0.0F, c.heading_degrees, 0.0F));
  VehicleController& v = controller_of(truck);
  v.set_controls({0.0F, 1.0F, 0.0F});
  // The frame count bounds the wait, and the assertion after it stops a truck that never got up to
  // 30 km/h.
  while (v.forward_speed() < 30.0F * kKmh && rt.runtime.time().frame_count < 2000) {
    rt.steps(1);
  }
  ASSERT_GE(v.forward_speed(), 30.0F * kKmh);
  // Light throttle from here on, so the truck keeps pushing against whatever it meets.
  v.set_controls({0.0F, 0.4F, 0.0F});
  float slowest = v.forward_speed();
  for (int i = 0; i < 150; ++i) {  // 3 s: on past the kerb and the post
    rt.steps(1);
    // Keeps the lowest speed of the whole stretch, so a truck that is stopped for a moment and
    // then pulls away still fails.
    slowest = std::min(slowest, v.forward_speed());
  }
  EXPECT_GT(slowest, 8.0F * kKmh) << "held by it";
  // An upward component above 0.9 means leaning less than about 26 degrees, so the truck has not
  // tipped over.
  EXPECT_GT(truck.up().y, 0.9F);
}

INSTANTIATE_TEST_SUITE_P(Pavements, VehicleControllerPavementTest,
                         ::testing::Values(PavementCase{"onto the kerb at a slant", 12.0F, true, false},
                                           PavementCase{"clipping a post with the front corner", 0.0F, false, true}),
                         CaseNamer{});

TEST(VehicleControllerTest, onlyThePlayersVehicleReadsTheAxes) {
  PhysicsTestRuntime rt;
  rt.ground(200.0F, 200.0F);
  SceneObject& mine = vehicle(rt, VehicleKind::Truck, Vec3(-10.0F, 0.3F, 0.0F), true, "Mine");
  // Built after the player's truck, so a player handle that simply took the newest vehicle would
  // be caught below.
  SceneObject& other = vehicle(rt, VehicleKind::Truck, Vec3(10.0F, 0.3F, 0.0F), false, "Other");
  rt.runtime.input().set_axis("Vertical", 1.0F);
  rt.steps(150);
  EXPECT_GT(controller_of(mine).forward_speed(), 5.0F);
  // Both trucks share one world and one set of axes; the small margin leaves room for settling on
  // the wheels.
  EXPECT_NEAR(controller_of(other).forward_speed(), 0.0F, 0.05F);
  EXPECT_EQ(VehicleController::player.get(), &controller_of(mine));
  EXPECT_FLOAT_EQ(controller_of(mine).controls().throttle, 1.0F);
}

TEST(VehicleControllerTest, engineSoundPitchRisesWithEngineSpeed) {
  PhysicsTestRuntime rt;
  rt.ground(40.0F, 400.0F, Vec3(0.0F, 0.0F, 150.0F));
  SceneObject& o = vehicle(rt, VehicleKind::Truck, Vec3(0.0F, 0.3F, 0.0F), false);
  auto& engine = o.add_child("Engine").add_component<AudioSource>();
  VehicleController& v = controller_of(o);
  v.engine_sound = &engine;
  // Half a second without throttle, so the pitch read next is the idle one.
  rt.steps(25);
  const float idle = engine.pitch;
  EXPECT_NEAR(idle, v.engine_min_pitch, 0.05F);
  v.set_controls({0.0F, 1.0F, 0.0F});
  rt.steps(100);
  EXPECT_GT(engine.pitch, idle + 0.2F);
  EXPECT_LE(engine.pitch, v.engine_max_pitch);
}

// Same controls, same final pose, bit for bit.
TEST(VehicleControllerTest, aDrivenRunIsDeterministic) {
  // Each call builds its own world, so nothing carries over from the first run to the second. The
  // pose is returned by value, because the objects go away with the runtime.
  auto run = [] {
    PhysicsTestRuntime rt;
    rt.ground(400.0F, 400.0F);
    // The wall fills x 7 to 9 and z 25 to 55, to the side the truck first steers towards.
    SceneObject& wall = rt.object("Wall", Vec3(8.0F, 1.0F, 40.0F));
    wall.add_component<BoxCollider>().size = Vec3(2.0F, 2.0F, 30.0F);
    SceneObject& o = vehicle(rt, VehicleKind::Truck, Vec3(0.0F, 0.3F, 0.0F), false);
    VehicleController& v = controller_of(o);
    const VehicleControls plan[] = {
        {0.0F, 1.0F, 0.0F}, {0.6F, 1.0F, 0.0F}, {-0.4F, 0.5F, 0.0F}, {0.0F, -1.0F, 1.0F}, {1.0F, -1.0F, 0.0F}};
    for (const VehicleControls& c : plan) {
      v.set_controls(c);
      // Five sets of controls for 80 frames each, 400 frames in all.
      rt.frames(80);
    }
    return std::make_pair(o.position(), o.rotation());
  };
  const auto first = run();
  const auto second = run();
  // Exact equality on purpose: a tolerance would hide small differences between the runs.
  EXPECT_EQ(first.first, second.first);
  EXPECT_EQ(first.second, second.second);
  // Two trucks that never moved would also match, so the run has to end more than 5 m from the
  // origin.
  EXPECT_GT(glm::length(first.first), 5.0F) << "the run went somewhere";
}

// What stands behind the truck, and whether it pulls the camera in.
struct BehindCase {
  const char* name;
  std::function<void(PhysicsTestRuntime&)> behind;  // puts something 5.5 m behind the truck
  bool pulls_in;
};
TR_PRINT_CASE_BY_NAME(BehindCase)

class DrivingCameraBehindTest : public ::testing::TestWithParam<BehindCase> {};

TEST_P(DrivingCameraBehindTest, followsBehindAndIsPulledInFrontOfAWall) {
  const BehindCase& c = GetParam();
  PhysicsTestRuntime rt;
  rt.ground();
  SceneObject& truck = vehicle(rt, VehicleKind::Truck, Vec3(0.0F, 0.3F, 0.0F), true);
  c.behind(rt);
  // Starts high up and in front of the truck, so it can only end up behind by following.
  SceneObject& cam = rt.object("DrivingCam", Vec3(0.0F, 50.0F, 50.0F));
  cam.add_component<Camera>();
  auto& chase = cam.add_component<DrivingCamera>();
  rt.frames(30);
  const Vec3 p = cam.position();
  // The point the camera looks at, look_height above the truck's position.
  const Vec3 pivot = truck.position() + Vec3(0.0F, chase.look_height, 0.0F);
  EXPECT_LT(p.z, truck.position().z) << "behind";
  EXPECT_GT(p.y, pivot.y) << "above";
  // A dot product above 0.999 allows an error of about 2.5 degrees.
  EXPECT_GT(glm::dot(cam.forward(), glm::normalize(pivot - p)), 0.999F) << "looking at the vehicle";
  if (c.pulls_in) {
    // The wall is centred on z = -5.5 and 1 m thick, so its near face is at z = -5.
    EXPECT_GT(p.z, -5.0F) << "in front of it";
  } else {
    // Measured on the ground plane, since the camera's height is not part of its following
    // distance.
    EXPECT_NEAR(glm::length(Vec3(p.x, 0.0F, p.z) - Vec3(truck.position().x, 0.0F, truck.position().z)), chase.distance,
                0.3F);
  }
  cam.get_component<Camera>()->set_enabled(false);
  // 30 m to the side takes the truck clear of whatever the case put behind it; the wall ends at x
  // = 10.
  truck.get_component<RigidBody>()->teleport(Vec3(30.0F, 0.3F, 0.0F), Quat(1.0F, 0.0F, 0.0F, 0.0F));
  rt.frames(120);
  EXPECT_NEAR(cam.position().x, 30.0F, 0.5F) << "follows with its camera switched off";
}

INSTANTIATE_TEST_SUITE_P(Streets, DrivingCameraBehindTest,
                         ::testing::Values(BehindCase{"open street", [](PhysicsTestRuntime&) {}, false},
                                           BehindCase{"a wall behind the vehicle",
                                                      [](PhysicsTestRuntime& rt) {
                                                        SceneObject& wall = rt.object("Wall", Vec3(0.0F, 3.0F, -5.5F));
                                                        wall.add_component<BoxCollider>().size =
                                                            Vec3(20.0F, 6.0F, 1.0F);
                                                      },
                                                      true},
                                           BehindCase{"a car beside the line to the camera",
                                                      [](PhysicsTestRuntime& rt) {
                                                        // The car covers x 0.2 to 0.6, so a thin ray along
                                                        // the middle at x = 0 would miss it. The camera has
                                                        // to be pulled in all the same, so the check needs
                                                        // some width.
                                                        SceneObject& car = rt.object("Car", Vec3(0.4F, 3.0F, -5.5F));
                                                        car.set_layer(kTrafficLayer);
                                                        // Kinematic, so gravity does not move the car before
                                                        // the camera is checked.
                                                        car.add_component<RigidBody>().set_kinematic(true);
                                                        car.add_component<BoxCollider>().size = Vec3(0.4F, 6.0F, 2.0F);
                                                      },
                                                      true},
                                           BehindCase{"a lamp post is looked past",
                                                      [](PhysicsTestRuntime& rt) {
                                                        SceneObject& post = rt.object("Post", Vec3(0.0F, 3.0F, -5.5F));
                                                        // The post stands right on the middle line; its
                                                        // layer is what lets the camera keep its full
                                                        // distance.
                                                        post.set_layer(kStreetPropLayer);
                                                        post.set_local_scale(Vec3(0.2F, 6.0F, 0.2F));
                                                        post.add_component<CylinderCollider>();
                                                      },
                                                      false}),
                         CaseNamer{});

}  // namespace
}  // namespace tr::test
