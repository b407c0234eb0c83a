/*
 * Drives simulated vehicles in a real physics world and checks speeds, distances, angles and poses
 * against bands rather than exact values. Most tests build a Road, which owns the world, the
 * ground, the chassis body and the VehicleModel; they set an input, step the world at a fixed rate
 * and read the state back. The input stays in force until it is replaced, so one call can cover
 * many steps. Later tests compare two identical runs bit by bit, destroy the chassis or the world
 * under a living model, and feed in descriptions with bad numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/VehicleModel.h"
#include "tests/support/NamedCases.h"

namespace tr {
namespace {

// 50 steps make one simulated second, so the step counts below convert by 0.02: 250 steps are 5 s.
constexpr double kStep = 0.02;
// Speeds are in metres per second and the cases in km/h: 40 * kKmh is about 11.1 m/s, and dividing
// by kKmh goes back.
constexpr float kKmh = 1.0F / 3.6F;
const glm::quat kIdentity(1.0F, 0.0F, 0.0F, 0.0F);

ColliderDesc flat_ground(float half_size) {
  MeshShape mesh;
  mesh.vertices = {{-half_size, 0.0F, -half_size},
                   {half_size, 0.0F, -half_size},
                   {half_size, 0.0F, half_size},
                   {-half_size, 0.0F, half_size}};
  // Both triangles are wound so that their normals point up (+Y), towards the vehicle.
  mesh.indices = {0, 2, 1, 0, 3, 2};
  ColliderDesc desc;
  desc.shape = mesh;
  desc.material.friction = 0.9F;
  return desc;
}

// A vehicle on a static road, 10 km across (flat unless tilted).
class Road {
 public:
  explicit Road(const VehicleDescription& description = VehicleDescription::truck(),
                const glm::dvec3& start = glm::dvec3(0.0, 0.3, 0.0), const glm::quat& heading = kIdentity,
                const glm::quat& ground_tilt = kIdentity) {
    ColliderDesc road = flat_ground(5000.0F);
    road.rotation = ground_tilt;
    ground = world.add_static_collider(road);
    chassis = VehicleModel::create_chassis(world, description, start, heading);
    vehicle = std::make_unique<VehicleModel>(world, chassis, description);
  }

  // The input is set once and holds for all the steps; it also stays set after the call returns.
  void drive(const VehicleInput& input, int steps) {
    vehicle->set_input(input);
    for (int i = 0; i < steps; ++i) {
      world.step(kStep);
    }
  }
  // Steps with `input` until `done` holds or `max_steps` pass; returns the steps taken.
  int drive_until(const VehicleInput& input, const std::function<bool()>& done, int max_steps) {
    vehicle->set_input(input);
    // The condition is tested before each step, so one that already holds returns 0 without
    // stepping. A result of max_steps means it was not seen to hold in time, which is why callers
    // assert a count below their limit.
    for (int i = 0; i < max_steps; ++i) {
      if (done()) {
        return i;
      }
      world.step(kStep);
    }
    return max_steps;
  }
  [[nodiscard]] glm::dvec3 position() const { return world.pose(chassis).position; }
  [[nodiscard]] float speed() const { return vehicle->forward_speed(); }
  // The height of the chassis' up axis is the cosine of its lean: 1 is upright, 0.99 about 8
  // degrees and 0.95 about 18 degrees.
  [[nodiscard]] float up_y() const { return (world.pose(chassis).rotation * glm::vec3(0.0F, 1.0F, 0.0F)).y; }

  // The world is declared first and so destroyed last: the vehicle, which refers to it, goes
  // before it.
  PhysicsWorld world;
  ColliderId ground;
  BodyId chassis;
  std::unique_ptr<VehicleModel> vehicle;
};

// The four values are throttle, brake, handbrake and steering, in that order; the braced inputs
// below rely on it.
constexpr VehicleInput kFullThrottle{1.0F, 0.0F, 0.0F, 0.0F};
constexpr VehicleInput kNoInput{};

// A vehicle and the band its top speed on the flat has to lie in.
struct TopSpeedCase {
  const char* name;
  // A function rather than a description, so that the case stays a plain constant and the
  // description is built inside the test.
  VehicleDescription (*description)();
  float min_kmh;
  float max_kmh;
};
TR_PRINT_CASE_BY_NAME(TopSpeedCase)

class VehicleModelTopSpeedTest : public ::testing::TestWithParam<TopSpeedCase> {};

TEST_P(VehicleModelTopSpeedTest, reachesItsTopSpeedOnAFlatRoad) {
  const TopSpeedCase& c = GetParam();
  Road road(c.description());
  const float min_speed = c.min_kmh * kKmh;
  float fastest = 0.0F;
  int top_gear = 0;
  // The first step at which the lower limit was met; -1 while it has not been, which the check
  // after the loop catches.
  int reached_at = -1;
  // Full throttle for 90 s: the speed must reach the band within 60 s and stay in it.
  road.vehicle->set_input(kFullThrottle);
  for (int i = 0; i < 4500; ++i) {
    road.world.step(kStep);
    fastest = std::max(fastest, road.speed());
    top_gear = std::max(top_gear, road.vehicle->gear());
    EXPECT_LE(road.vehicle->rpm(), road.vehicle->description().engine.redline_rpm);
    if (reached_at < 0 && road.speed() >= min_speed) {
      reached_at = i;
    }
  }
  EXPECT_GE(reached_at, 0) << "fastest " << fastest / kKmh << " km/h";
  // 3000 steps are the 60 s allowed for reaching the band.
  EXPECT_LT(reached_at, 3000);
  // The lower limit applies to the speed at the end of the run, the upper one to the highest speed
  // seen at any step.
  EXPECT_GE(road.speed(), min_speed);
  EXPECT_LE(fastest, c.max_kmh * kKmh);
  // Forward gears count from 1, so the highest gear number equals the number of ratios: the
  // vehicle must have shifted all the way up.
  EXPECT_EQ(top_gear, int(road.vehicle->description().engine.gear_ratios.size()));
  EXPECT_GT(road.up_y(), 0.99F);
}

INSTANTIATE_TEST_SUITE_P(
    Vehicles, VehicleModelTopSpeedTest,
    ::testing::Values(TopSpeedCase{"truck, about 100 km/h", &VehicleDescription::truck, 95.0F, 105.0F},
                      TopSpeedCase{"car, 120 km/h and more", &VehicleDescription::car, 120.0F, 170.0F}),
    test::CaseNamer{});

TEST(VehicleModelDriveTest, truckReachesFortyInUnderFiveSeconds) {
  Road road;
  road.drive(kNoInput, 100);  // settle on the suspension
  // The limit of 500 steps, 10 s, is twice the time allowed, so a truck that is somewhat too slow
  // still yields a real count for the check below.
  const int steps = road.drive_until(
      kFullThrottle, [&] { return road.speed() >= 40.0F * kKmh; }, 500);
  EXPECT_LT(steps * kStep, 5.0);
  EXPECT_GT(road.vehicle->rpm(), road.vehicle->description().engine.idle_rpm);
}

TEST(VehicleModelDriveTest, truckStopsFromSixtyWithinThirtyMetres) {
  Road road;
  ASSERT_LT(road.drive_until(
                kFullThrottle, [&] { return road.speed() >= 60.0F * kKmh; }, 2000),
            2000);
  const glm::dvec3 braking_from = road.position();
  // Below 0.05 m/s counts as standing; waiting for exactly zero could run out the limit on a tiny
  // leftover speed.
  const int steps = road.drive_until(
      {0.0F, 1.0F, 0.0F, 0.0F}, [&] { return road.speed() < 0.05F; }, 1000);
  ASSERT_LT(steps, 1000);
  const glm::dvec3 stopped_at = road.position();
  // The default heading faces +Z, so the difference in z is the braking distance. Stopping from 60
  // km/h (16.7 m/s) in 30 m takes a mean deceleration of about 4.6 m/s².
  EXPECT_LT(stopped_at.z - braking_from.z, 30.0);
  EXPECT_LT(std::abs(stopped_at.x - braking_from.x), 0.5);  // straight
}

// The driver's backward throttle and the traffic kit's foot brake (some kits pass it
// as a negative value) behave alike: brake while rolling forward, then reverse.
struct BackwardCase {
  const char* name;
  void (*backward)(VehicleModel&);
};
TR_PRINT_CASE_BY_NAME(BackwardCase)

class VehicleModelBackwardTest : public ::testing::TestWithParam<BackwardCase> {};

TEST_P(VehicleModelBackwardTest, backwardControlBrakesThenReverses) {
  const BackwardCase& c = GetParam();
  Road road;
  // Goes through move() and then hands the resulting input back to drive_until, which sets it
  // again; the approach thus uses the same control path as the traffic cases.
  road.vehicle->move(1.0F, 0.0F, 0.0F, 0.0F);
  ASSERT_LT(road.drive_until(
                road.vehicle->input(), [&] { return road.speed() >= 20.0F * kKmh; }, 1000),
            1000);
  c.backward(*road.vehicle);
  // Half a second only: from 20 km/h (5.6 m/s) the truck would need to brake at over 11 m/s² to
  // stand still by now, so it must still be rolling in a forward gear.
  for (int i = 0; i < 25; ++i) {
    road.world.step(kStep);
  }
  EXPECT_GT(road.speed(), 0.0F);  // still braking, not yet reversing
  EXPECT_GT(road.vehicle->gear(), 0);
  // Another 6 s with the same input untouched: the change from braking to reversing has to come
  // from the model itself.
  for (int i = 0; i < 300; ++i) {
    road.world.step(kStep);
  }
  EXPECT_LT(road.speed(), -1.0F);
  EXPECT_EQ(road.vehicle->gear(), -1);
  // Reverse speed is negative, so the limit is a lower bound, with 0.5 m/s of room for overshoot.
  EXPECT_GE(road.speed(), -road.vehicle->description().engine.reverse_top_speed - 0.5F);
}

INSTANTIATE_TEST_SUITE_P(Controls, VehicleModelBackwardTest,
                         ::testing::Values(BackwardCase{"driver throttle",
                                                        [](VehicleModel& v) {
                                                          v.set_input({-1.0F, 0.0F, 0.0F, 0.0F});
                                                        }},
                                           BackwardCase{"traffic foot brake",
                                                        [](VehicleModel& v) { v.move(0.0F, 1.0F, 0.0F, 0.0F); }},
                                           BackwardCase{"traffic foot brake, negative",
                                                        [](VehicleModel& v) { v.move(0.0F, -1.0F, 0.0F, 0.0F); }},
                                           BackwardCase{"traffic negative acceleration",
                                                        [](VehicleModel& v) { v.move(-1.0F, 0.0F, 0.0F, 0.0F); }}),
                         test::CaseNamer{});

TEST(VehicleModelDriveTest, handbrakeStopsTheTruck) {
  Road road;
  ASSERT_LT(road.drive_until(
                kFullThrottle, [&] { return road.speed() >= 40.0F * kKmh; }, 1000),
            1000);
  const double from = road.position().z;
  ASSERT_LT(road.drive_until(
                {0.0F, 0.0F, 1.0F, 0.0F}, [&] { return road.speed() < 0.05F; }, 1000),
            1000);
  // From 40 km/h (11.1 m/s), 25 m asks for a mean deceleration of about 2.5 m/s², well below what
  // the foot brake test demands.
  EXPECT_LT(road.position().z - from, 25.0);
}

// Let go of the pedals, a vehicle slows on engine braking and rolling resistance as a
// loaded vehicle does, not as if it were on ice.
struct CoastCase {
  const char* name;
  VehicleDescription (*description)();
  // Both limits matter: too low a speed means the vehicle brakes by itself, too high a speed means
  // it glides. For the truck, 30 km/h down to between 12.5 and 17.5 in 5 s is a loss of roughly
  // 0.7 to 1.0 m/s².
  float min_kmh_after_5s;
  float max_kmh_after_5s;
};
TR_PRINT_CASE_BY_NAME(CoastCase)

class VehicleModelCoastTest : public ::testing::TestWithParam<CoastCase> {};

TEST_P(VehicleModelCoastTest, coastsDownWithThePedalsReleased) {
  const CoastCase& c = GetParam();
  Road road(c.description());
  road.drive(kNoInput, 100);
  ASSERT_LT(road.drive_until(
                kFullThrottle, [&] { return road.speed() >= 30.0F * kKmh; }, 1000),
            1000);
  road.drive(kNoInput, 250);  // 5 s
  EXPECT_GE(road.speed(), c.min_kmh_after_5s * kKmh);
  EXPECT_LE(road.speed(), c.max_kmh_after_5s * kKmh);
}

INSTANTIATE_TEST_SUITE_P(
    Vehicles, VehicleModelCoastTest,
    ::testing::Values(CoastCase{"truck, about 30 to 15 km/h", &VehicleDescription::truck, 12.5F, 17.5F},
                      CoastCase{"car, slower to lose its speed", &VehicleDescription::car, 17.0F, 27.0F}),
    test::CaseNamer{});

// A released turn straightens up: the front wheels come back to the centre quickly
// and the truck then holds its new heading instead of carrying the turn on.
TEST(VehicleModelDriveTest, releasedSteeringReturnsToTheCentre) {
  Road road;
  road.drive(kNoInput, 100);
  ASSERT_LT(road.drive_until(
                kFullThrottle, [&] { return road.speed() >= 30.0F * kKmh; }, 1000),
            1000);
  const float cruise = 0.35F;                  // about enough throttle to hold the speed
  road.drive({cruise, 0.0F, 0.0F, 1.0F}, 40);  // 0.8 s of full right
  // Makes sure there is a real turn to come back from; otherwise the centring check below would
  // pass without testing anything.
  ASSERT_GT(road.vehicle->steer_angle(), 0.3F);
  // Ten steps to undo more than 0.3 rad, which takes a return rate above 1.5 rad/s.
  road.drive({cruise, 0.0F, 0.0F, 0.0F}, 10);  // 0.2 s after letting go
  EXPECT_NEAR(road.vehicle->steer_angle(), 0.0F, 1e-6F);
  road.drive({cruise, 0.0F, 0.0F, 0.0F}, 40);  // the yaw settles
  auto heading = [&] {
    const glm::vec3 f = road.world.pose(road.chassis).rotation * glm::vec3(0.0F, 0.0F, 1.0F);
    // The angle about the vertical axis from +Z towards +X: 0 when facing +Z, positive after a
    // right turn.
    return std::atan2(f.x, f.z);
  };
  // The reference is taken after the yaw has died down, so what remains of the turn itself does
  // not count as drift.
  const float settled = heading();
  const glm::dvec3 from = road.position();
  road.drive({cruise, 0.0F, 0.0F, 0.0F}, 150);  // 3 s on, about 25 m
  EXPECT_LT(std::abs(heading() - settled), glm::radians(2.0F));
  // Sideways from the line it was heading along when it settled: within a kerb's width.
  const glm::dvec3 moved = road.position() - from;
  // The direction of travel is (sin, cos) of the heading in x and z, and this projects the
  // movement onto its perpendicular. With a heading of 0 it leaves |moved.x|, with 90 degrees
  // |moved.z|.
  const double off_line = std::abs(moved.x * std::cos(settled) - moved.z * std::sin(settled));
  EXPECT_LT(off_line, 0.5);
}

// Turning the other way goes through the centre at the return rate, then on at the
// ordinary steering rate.
TEST(VehicleModelDriveTest, steeringTurnsBackQuickerThanItTurnsIn) {
  Road road;
  road.drive(kNoInput, 100);
  // Standing still, the steering limit is not narrowed by speed, so full input reaches
  // max_steer_angle.
  road.drive({0.0F, 0.0F, 0.0F, 1.0F}, 50);  // full right at rest
  const float full = road.vehicle->steer_angle();
  ASSERT_NEAR(full, road.vehicle->description().max_steer_angle, 1e-3F);
  const VehicleDescription& d = road.vehicle->description();
  // Five steps, 0.1 s, are few enough to stay on the right of the centre, where the return rate
  // applies. The expected angle is therefore the full one less a tenth of that rate; past the
  // centre the formula would no longer fit.
  road.drive({0.0F, 0.0F, 0.0F, -1.0F}, 5);
  EXPECT_NEAR(road.vehicle->steer_angle(), full - 5.0F * float(kStep) * d.steer_return_rate, 1e-3F);
  road.drive({0.0F, 0.0F, 0.0F, -1.0F}, 100);
  EXPECT_NEAR(road.vehicle->steer_angle(), -full, 1e-3F);
}

TEST(VehicleModelDriveTest, steeringNarrowsWithSpeed) {
  Road slow;
  // Light throttle, so that the truck is only just past 10 km/h when the condition is met and has
  // nearly its full steering range.
  ASSERT_LT(slow.drive_until(
                {0.2F, 0.0F, 0.0F, 0.0F}, [&] { return slow.speed() >= 10.0F * kKmh; }, 1000),
            1000);
  slow.drive({0.0F, 0.0F, 0.0F, 1.0F}, 50);
  Road fast;
  ASSERT_LT(fast.drive_until(
                kFullThrottle, [&] { return fast.speed() >= 90.0F * kKmh; }, 3000),
            3000);
  fast.drive({0.0F, 0.0F, 0.0F, 1.0F}, 50);
  EXPECT_GT(slow.vehicle->steer_angle(), 0.4F);
  // Both trucks get the same second of full right input, so the difference in angle comes from
  // their speed alone.
  EXPECT_LT(fast.vehicle->steer_angle(), 0.5F * slow.vehicle->steer_angle());
  EXPECT_GT(fast.up_y(), 0.95F);
}

struct GradeCase {
  const char* name;
  // Rise over run, positive when the road climbs ahead of the truck: 0.05 is a slope of about 2.9
  // degrees.
  float grade;
};
TR_PRINT_CASE_BY_NAME(GradeCase)

class VehicleModelParkedTest : public ::testing::TestWithParam<GradeCase> {};

TEST_P(VehicleModelParkedTest, parkedTruckDoesNotCreep) {
  const GradeCase& c = GetParam();
  // A negative turn about +X lifts the forward axis +Z, hence the minus sign for an uphill grade.
  const glm::quat tilt = glm::angleAxis(-std::atan(c.grade), glm::vec3(1.0F, 0.0F, 0.0F));
  // The truck gets the same tilt as the road, so it drops onto all its wheels evenly.
  Road road(VehicleDescription::truck(), glm::dvec3(0.0, 0.3, 0.0), tilt, tilt);
  road.drive(kNoInput, 150);  // dropped onto its wheels; let the suspension settle
  const glm::dvec3 parked = road.position();
  // The pedals stay released and the handbrake is off: the model has to hold the truck on the
  // slope without any input.
  road.drive(kNoInput, 500);  // 10 s
  EXPECT_LT(glm::distance(road.position(), parked), 0.01);
  EXPECT_LT(std::abs(road.speed()), 0.01F);
}

INSTANTIATE_TEST_SUITE_P(Grades, VehicleModelParkedTest,
                         ::testing::Values(GradeCase{"flat road", 0.0F}, GradeCase{"5% uphill", 0.05F},
                                           GradeCase{"5% downhill", -0.05F}),
                         test::CaseNamer{});

// Pure pursuit along a path of points: steer towards the point `lookahead` metres
// ahead of the closest one, throttle to hold `target_speed`.
VehicleInput follow(const Road& road, const std::vector<glm::dvec2>& path, double lookahead, float target_speed) {
  const glm::dvec3 p3 = road.position();
  // The path lives in the ground plane: a dvec2 holds world x and world z, so its y component
  // means z throughout.
  const glm::dvec2 p(p3.x, p3.z);
  // Searches the whole path on each call, which keeps no state between steps. The path must not be
  // empty.
  std::size_t closest = 0;
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (glm::distance(path[i], p) < glm::distance(path[closest], p)) {
      closest = i;
    }
  }
  std::size_t ahead = closest;
  // Walks on from the closest point until one is far enough from the truck. Near the end of the
  // path it stops at the last point, which may be closer than the lookahead.
  while (ahead + 1 < path.size() && glm::distance(path[ahead], p) < lookahead) {
    ++ahead;
  }
  const glm::quat rotation = road.world.pose(road.chassis).rotation;
  const glm::vec3 forward = rotation * glm::vec3(0.0F, 0.0F, 1.0F);
  const glm::vec3 right = rotation * glm::vec3(1.0F, 0.0F, 0.0F);
  const glm::dvec2 to_target = path[ahead] - p;
  // The offset to the target in the truck's own axes: x to its right, z ahead of it.
  const double x = to_target.x * right.x + to_target.y * right.z;
  const double z = to_target.x * forward.x + to_target.y * forward.z;
  const double alpha = std::atan2(x, z);
  const double wheelbase = 4.6;
  // The steering angle whose circle passes through the target. With the target 7 m away and 30
  // degrees to the right: atan(9.2 * 0.5 / 7), about 33 degrees.
  const double wanted = std::atan2(2.0 * wheelbase * std::sin(alpha), glm::length(to_target));
  const VehicleDescription& d = road.vehicle->description();
  // Estimates the steering limit at the current speed: the full angle at rest, the narrow one from
  // the reference speed on, and halfway between them at half that speed.
  const float t = std::clamp(std::abs(road.speed()) / d.steer_reference_speed, 0.0F, 1.0F);
  const float max_angle = d.max_steer_angle + (d.high_speed_steer_angle - d.max_steer_angle) * t;
  VehicleInput input;
  // Steering input is a share of the available angle, not an angle, so the wanted one is divided
  // by the limit.
  input.steer = std::clamp(float(wanted) / max_angle, -1.0F, 1.0F);
  // 0.3 at the target speed, full throttle from 1.4 m/s below it. From 0.6 m/s above, the value
  // turns negative, which brakes a truck that is rolling forward.
  input.throttle = std::clamp(0.3F + 0.5F * (target_speed - road.speed()), -1.0F, 1.0F);
  return input;
}

double distance_to_path(const std::vector<glm::dvec2>& path, const glm::dvec2& p) {
  double best = 1e9;
  // Takes the nearest point on each segment, with t clamped to its ends: for a segment from (0, 0)
  // to (10, 0), the point (3, 2) gives t = 0.3 and a distance of 2, while (12, 0) is held to the
  // end, also 2 away. Neighbouring path points must differ, as the squared length is a divisor.
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const glm::dvec2 a = path[i];
    const glm::dvec2 ab = path[i + 1] - a;
    const double t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0, 1.0);
    best = std::min(best, glm::distance(a + ab * t, p));
  }
  return best;
}

TEST(VehicleModelDriveTest, truckTakesAJunctionAtThirtyWithinALane) {
  // Straight north (+Z), a quarter circle of 15 m to the right (+X), straight east.
  constexpr double kRadius = 15.0;
  std::vector<glm::dvec2> path;
  // Ends at z = -1, because the arc supplies the point at the origin itself.
  for (double z = -150.0; z < 0.0; z += 1.0) {
    path.emplace_back(0.0, z);
  }
  for (int i = 0; i <= 90; ++i) {
    const double a = glm::radians(double(i));
    // The circle's centre is at (15, 0): 0 degrees gives (0, 0) and 90 degrees (15, 15), so the
    // arc meets both straights without a kink.
    path.emplace_back(kRadius - kRadius * std::cos(a), kRadius * std::sin(a));
  }
  for (double x = kRadius + 1.0; x < 100.0; x += 1.0) {
    path.emplace_back(x, kRadius);
  }

  Road road(VehicleDescription::truck(), glm::dvec3(0.0, 0.3, -150.0));
  const float target = 30.0F * kKmh;
  double worst = 0.0;
  float slowest_in_turn = 100.0F;
  float lowest_up = 1.0F;
  // Ends once the truck is well along the eastern straight. The 2000 steps, 40 s, leave room: the
  // route of some 220 m takes about 26 s at the target speed.
  for (int i = 0; i < 2000 && road.position().x < 60.0; ++i) {
    road.vehicle->set_input(follow(road, path, 7.0, target));
    road.world.step(kStep);
    const glm::dvec3 p = road.position();
    // The first 130 m are left out, where the truck drops onto its wheels and gathers speed. After
    // the turn z stays near 15, so the exit is still measured.
    if (p.z > -20.0) {  // from the approach into the junction on
      worst = std::max(worst, distance_to_path(path, {p.x, p.z}));
      lowest_up = std::min(lowest_up, road.up_y());
      // The corner proper: past the start of the arc and not yet at its end. Elsewhere the speed
      // does not count as turning speed.
      if (p.z > 0.0 && p.x < kRadius) {
        slowest_in_turn = std::min(slowest_in_turn, road.speed());
      }
    }
  }
  EXPECT_GT(road.position().x, 60.0) << "did not come through the junction";
  EXPECT_LT(worst, 3.5);
  EXPECT_GT(slowest_in_turn, 25.0F * kKmh);  // taken at speed, not crawled
  EXPECT_GT(lowest_up, 0.95F);               // no tipping
}

TEST(VehicleModelDriveTest, wheelRaysSkipTriggersAndTheTrucksOwnColliders) {
  Road road;
  // A skid plate under the chassis, between the suspension tops and the ground.
  ColliderDesc plate;
  plate.shape = BoxShape{glm::vec3(1.2F, 0.05F, 3.0F)};
  plate.position = glm::dvec3(0.0, 0.62, 0.3);
  (void)road.world.add_collider(road.chassis, plate);
  // A pick-up zone the whole truck drives into, then a thin pad lying on the road
  // whose top the wheel rays cross.
  ColliderDesc zone;
  zone.shape = BoxShape{glm::vec3(6.0F, 3.0F, 10.0F)};
  // Spans z from 20 to 40, clear of the truck while it settles at the start, so the ride height
  // taken there is unaffected.
  zone.position = glm::dvec3(0.0, 1.0, 30.0);
  zone.is_trigger = true;
  const ColliderId trigger = road.world.add_static_collider(zone);
  ColliderDesc pad;
  pad.shape = BoxShape{glm::vec3(4.0F, 0.2F, 3.0F)};
  // Centred at its own half height, so it rests on the road with its top at 0.4 m. It is reached
  // only after the zone has been left.
  pad.position = glm::dvec3(0.0, 0.2, 55.0);
  pad.is_trigger = true;
  (void)road.world.add_static_collider(pad);
  road.drive(kNoInput, 100);
  // Measured with the plate already fitted, as the reference for the whole drive.
  const double ride_height = road.position().y;

  bool entered = false;
  bool exited = false;
  road.vehicle->set_input({0.6F, 0.0F, 0.0F, 0.0F});
  for (int i = 0; i < 600 && road.position().z < 70.0; ++i) {
    road.world.step(kStep);
    for (const TriggerEvent& e : road.world.trigger_events()) {
      // The flags keep what any step reported, since entering and leaving happen at different
      // steps. The id check keeps the pad's events from counting.
      entered = entered || (e.trigger == trigger && e.phase == TriggerPhase::Enter);
      exited = exited || (e.trigger == trigger && e.phase == TriggerPhase::Exit);
    }
    for (std::size_t w = 0; w < road.vehicle->wheel_count(); ++w) {
      ASSERT_TRUE(road.vehicle->wheel_pose(w).in_contact) << "wheel " << w << " at z " << road.position().z;
    }
    // A ray that took the pad's top for ground would push the truck up by far more than 3 cm;
    // contact alone would not reveal it.
    ASSERT_NEAR(road.position().y, ride_height, 0.03);
  }
  EXPECT_TRUE(entered);
  EXPECT_TRUE(exited);
}

TEST(VehicleModelDriveTest, wheelPosesFollowTheChassis) {
  Road road;
  road.drive({0.5F, 0.0F, 0.0F, 1.0F}, 100);
  ASSERT_EQ(road.vehicle->wheel_count(), 4U);
  const Pose chassis = road.world.pose(road.chassis);
  const VehicleDescription& d = road.vehicle->description();
  for (std::size_t w = 0; w < 4; ++w) {
    SCOPED_TRACE("wheel " + std::to_string(w));
    const WheelPose pose = road.vehicle->wheel_pose(w);
    // Below its suspension point by at most the rest length, on the ground.
    const glm::dvec3 hard_point = chassis.position + glm::dvec3(chassis.rotation * d.wheels[w].position);
    // The wheel positions in the description are relative to the chassis, hence the rotation and
    // offset above. The small margin in the check is for rounding.
    const glm::dvec3 below = hard_point - pose.position;
    EXPECT_LE(glm::length(below), d.wheels[w].suspension_rest_length + 1e-3);
    // On a road at y = 0 the centre of a wheel in contact is one radius up.
    EXPECT_NEAR(pose.position.y, d.wheels[w].radius, 0.02);
  }
  EXPECT_GT(road.vehicle->steer_angle(), 0.1F);  // steering right
}

// --- Determinism ----------------------------------------------------------------

std::vector<Pose> driven_run() {
  // Everything is built afresh here, so nothing carries over from one run to the next. The scene
  // mixes suspension, loose bodies, a kinematic body and a trigger to exercise many parts of the
  // solver.
  Road road;
  road.world.ignore_layer_collision(8, 9);
  std::vector<BodyId> crates;
  for (int i = 0; i < 6; ++i) {
    BodyDesc desc;
    desc.mass = 50.0;
    // The crates stand in a slanting row from (-1, 30) to (1.5, 45) in x and z, across the line
    // the truck sets off along.
    desc.position = {-1.0 + 0.5 * i, 0.5, 30.0 + 3.0 * i};
    crates.push_back(road.world.create_body(desc));
    ColliderDesc box;
    box.shape = BoxShape{glm::vec3(0.5F)};
    (void)road.world.add_collider(crates.back(), box);
  }
  BodyDesc walker_desc;
  walker_desc.type = BodyType::Kinematic;
  const BodyId walker = road.world.create_body(walker_desc);
  ColliderDesc capsule;
  capsule.shape = CapsuleShape{0.3F, 1.8F};
  capsule.layer = 8;
  (void)road.world.add_collider(walker, capsule);
  ColliderDesc zone;
  zone.shape = BoxShape{glm::vec3(4.0F)};
  zone.position = glm::dvec3(0.0, 2.0, 50.0);
  zone.is_trigger = true;
  (void)road.world.add_static_collider(zone);

  for (int i = 0; i < 750; ++i) {
    const float t = float(i) * float(kStep);
    // Ten seconds of throttle, then backward throttle, with the handbrake added for about the last
    // three; the steering swings left and right all the while.
    road.vehicle->set_input({i < 500 ? 0.8F : -0.5F, 0.0F, i > 600 ? 1.0F : 0.0F, std::sin(t * 0.7F) * 0.6F});
    road.world.move_kinematic(walker, glm::dvec3(3.0 * std::sin(t), 0.9, 35.0 + t), kIdentity);
    road.world.step(kStep);
  }
  // The order is fixed, as the test compares the poses index by index and takes the first one to
  // be the chassis.
  std::vector<Pose> poses{road.world.pose(road.chassis), road.world.pose(walker)};
  for (const BodyId crate : crates) {
    poses.push_back(road.world.pose(crate));
  }
  return poses;
}

// Compares the raw bits, without tolerance: even 0.0 and -0.0 count as different, which an
// ordinary comparison would let pass.
std::array<std::uint64_t, 3> bits(const glm::dvec3& v) { return std::bit_cast<std::array<std::uint64_t, 3>>(v); }
std::array<std::uint32_t, 4> bits(const glm::quat& q) { return std::bit_cast<std::array<std::uint32_t, 4>>(q); }

TEST(VehicleModelDeterminismTest, sameInputsGiveBitIdenticalPoses) {
  const std::vector<Pose> first = driven_run();
  const std::vector<Pose> second = driven_run();
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE("body " + std::to_string(i));
    EXPECT_EQ(bits(first[i].position), bits(second[i].position));
    EXPECT_EQ(bits(first[i].rotation), bits(second[i].rotation));
  }
  // The run did something worth comparing: the truck moved and hit crates.
  EXPECT_GT(glm::distance(first[0].position, glm::dvec3(0.0, 0.3, 0.0)), 20.0);
}

// --- Lifetime -------------------------------------------------------------------

TEST(VehicleModelLifetimeTest, detachesWhenItsChassisIsDestroyed) {
  Road road;
  road.drive(kFullThrottle, 50);
  // The model outlives its chassis here and must notice by itself; the calls below still go
  // through it.
  road.world.destroy_body(road.chassis);
  EXPECT_FALSE(road.vehicle->attached());
  EXPECT_EQ(road.vehicle->forward_speed(), 0.0F);
  road.world.step(kStep);  // no dangling action in the world
  // Destroys the model while the world still exists but the body does not, an order the end of the
  // test alone would not single out.
  road.vehicle.reset();
}

TEST(VehicleModelLifetimeTest, detachesWhenTheWorldGoesFirst) {
  // On the heap, so that it can be destroyed while the model on the stack is still alive.
  auto world = std::make_unique<PhysicsWorld>();
  const VehicleDescription truck = VehicleDescription::truck();
  VehicleModel vehicle(*world, VehicleModel::create_chassis(*world, truck, glm::dvec3(0.0), kIdentity), truck);
  world->step(kStep);
  world.reset();
  EXPECT_FALSE(vehicle.attached());
  EXPECT_EQ(vehicle.forward_speed(), 0.0F);
}

TEST(VehicleModelLifetimeTest, badDescriptionValuesAreRepairedWithALogLine) {
  VehicleDescription description = VehicleDescription::truck();
  description.wheels[0].radius = -1.0F;
  description.engine.gear_ratios.clear();
  description.max_brake_force = std::nanf("");
  // The log is shared by the whole process: without clearing it, lines from earlier tests could
  // satisfy the checks below.
  Log::global().clear_history();
  Road road(description);
  EXPECT_TRUE(Log::global().contains("wheel 0"));
  EXPECT_TRUE(Log::global().contains("engine"));
  EXPECT_TRUE(Log::global().contains("max_brake_force"));
  EXPECT_GT(road.vehicle->description().wheels[0].radius, 0.0F);
  // A repaired description has to be drivable too, not merely free of bad values: above 3 m/s
  // after 3 s.
  road.drive(kFullThrottle, 150);
  EXPECT_GT(road.speed(), 3.0F);
}

struct RepairCase {
  const char* name;
  // A pointer to a member, so that one test body can set and read back whichever field the case
  // names.
  float VehicleDescription::*field;
  const char* field_name;
  float value;
  bool repaired;  // else kept as given
};

// Zero is judged field by field: a drag area of 0 is kept, while a steering reference speed of 0
// is replaced. The cases that are kept guard against repairing too eagerly.
const RepairCase kRepairCases[] = {
    {"a brake force that is not a number", &VehicleDescription::max_brake_force, "max_brake_force", std::nanf(""),
     true},
    {"a negative downforce", &VehicleDescription::downforce, "downforce", -1.0F, true},
    {"an infinite steering rate", &VehicleDescription::steer_rate, "steer_rate", std::numeric_limits<float>::infinity(),
     true},
    {"no drag at all", &VehicleDescription::drag_area, "drag_area", 0.0F, false},
    {"a steering reference speed of zero", &VehicleDescription::steer_reference_speed, "steer_reference_speed", 0.0F,
     true},
    {"a slow steering reference speed", &VehicleDescription::steer_reference_speed, "steer_reference_speed", 2.0F,
     false},
};

TR_PRINT_CASE_BY_NAME(RepairCase)

class VehicleModelRepairTest : public ::testing::TestWithParam<RepairCase> {};

TEST_P(VehicleModelRepairTest, aBadNumberOfTheDescriptionTakesItsDefaultWithALogLine) {
  const RepairCase& c = GetParam();
  VehicleDescription description = VehicleDescription::truck();
  // Member access binds tighter than .*, so this reads c.field first and then applies it to the
  // description.
  description.*c.field = c.value;
  PhysicsWorld world;
  Log::global().clear_history();
  const VehicleModel vehicle(world, VehicleModel::create_chassis(world, description, glm::dvec3(0.0), kIdentity),
                             description);
  const float kept = vehicle.description().*c.field;
  if (c.repaired) {
    EXPECT_EQ(kept, VehicleDescription{}.*c.field) << "the default of the description, not the truck's value";
  } else {
    EXPECT_EQ(kept, c.value);
  }
  // Works both ways: a repair must be logged under the field's name, and a value that is kept must
  // not be mentioned.
  EXPECT_EQ(Log::global().contains(c.field_name), c.repaired);
}

INSTANTIATE_TEST_SUITE_P(Numbers, VehicleModelRepairTest, ::testing::ValuesIn(kRepairCases), test::CaseNamer());

TEST(VehicleModelLifetimeTest, inertOnABodyThatCannotDrive) {
  PhysicsWorld world;
  BodyDesc desc;
  desc.type = BodyType::Static;
  const BodyId pillar = world.create_body(desc);
  // Construction on a static body must succeed and leave the model detached; setting an input and
  // stepping the world then have no effect on its speed.
  VehicleModel vehicle(world, pillar, VehicleDescription::truck());
  EXPECT_FALSE(vehicle.attached());
  vehicle.set_input(kFullThrottle);
  world.step(kStep);
  EXPECT_EQ(vehicle.forward_speed(), 0.0F);
}

}  // namespace
}  // namespace tr
