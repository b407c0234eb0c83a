/*
 * Runs traffic cars, a pedestrian and a ragdoll in small hand-built worlds and judges them by
 * where they go and how fast. Each test places waypoints and links them, puts a car or walker at
 * the start, then steps the physics and reads back positions, speeds and the waypoints passed. The
 * car tests share a street builder, and the junction test also claims and releases the crossing
 * through the shared traffic network, as a car would. Tests that follow a route sample it after
 * every single step, because a change of waypoint is noticed only by comparing with the value seen
 * before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/RigidBody.h"
#include "platform/traffic/Pedestrian.h"
#include "platform/traffic/PedestrianWaypoint.h"
#include "platform/traffic/Ragdoll.h"
#include "platform/traffic/TrafficCar.h"
#include "platform/traffic/TrafficNetwork.h"
#include "platform/traffic/TrafficWaypoint.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PhysicsTestRuntime.h"

namespace tr::test {
namespace {

// A flat city block with lanes made of waypoints, and traffic cars as the template
// builds them.
struct Streets : PhysicsTestRuntime {
  Streets() { ground(600.0F, 600.0F); }

  // A lane through `points`, each linked to the next (and the last to the first when
  // `loop`); returns the waypoints.
  std::vector<TrafficWaypoint*> lane(const std::string& name, const std::vector<Vec3>& points, bool loop) {
    std::vector<TrafficWaypoint*> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
      SceneObject& o = object(name + std::to_string(i), points[i]);
      out.push_back(&o.add_component<TrafficWaypoint>());
    }
    // Linking waits until every waypoint exists. Writing the bound as i + 1 keeps an empty list
    // from wrapping the unsigned size; closing a loop, however, needs at least one point.
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
      link(*out[i], *out[i + 1]);
    }
    if (loop) {
      link(*out.back(), *out.front());
    }
    return out;
  }
  // Links run one way only, and a second link from the same waypoint makes it a fork.
  static void link(TrafficWaypoint& from, TrafficWaypoint& to) { from.next.emplace_back(&to.object()); }

  // Builds a car from the same description the tests later use to find its front bumper. A yaw of
  // 0 faces +z, 90 faces +x and -90 faces -x, so callers must choose one that points at the start
  // waypoint. With a null start the car's start_waypoint is left as it was.
  TrafficCar& car(const std::string& name, const Vec3& at, float yaw_degrees, TrafficWaypoint* start) {
    const VehicleDescription d = description_for(VehicleKind::Car);
    SceneObject& o = object(name, at);
    o.set_euler_angles(Vec3(0.0F, yaw_degrees, 0.0F));
    o.set_layer(kTrafficLayer);
    o.set_tag("Traffic");
    o.add_component<RigidBody>().mass = float(d.mass);
    auto& chassis = o.add_component<BoxCollider>();
    chassis.center = d.chassis_center;
    // The description holds half extents while the collider takes the full size.
    chassis.size = d.chassis_half_extents * 2.0F;
    auto& c = o.add_component<TrafficCar>();
    if (start != nullptr) {
      c.start_waypoint = &start->object();
    }
    return c;
  }
};

// Distance from a point to the nearest segment of a closed polyline, on the ground plane.
float off_lane(const Vec3& p, const std::vector<Vec3>& loop) {
  float best = 1e9F;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    Vec3 a = loop[i];
    // The modulo joins the last point back to the first, which closes the polyline.
    Vec3 b = loop[(i + 1) % loop.size()];
    a.y = b.y = 0.0F;
    const Vec3 q(p.x, 0.0F, p.z);
    const Vec3 ab = b - a;
    // t is how far along the segment the nearest point lies, clamped so that it never runs past an
    // end. For a segment from (0, 80) to (30, 80) in x and z and a point at (15, 83), t is 15 * 30
    // / 900 = 0.5 and the distance is 3.
    const float t = std::clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.0F, 1.0F);
    best = std::min(best, glm::distance(q, a + ab * t));
  }
  return best;
}

TEST(TrafficCarTest, drivesRoundALoopOfWaypointsWithoutLeavingTheRoad) {
  Streets city;
  const std::vector<Vec3> corners{{0, 0, 0},   {0, 0, 40},  {0, 0, 80}, {30, 0, 80},
                                  {60, 0, 80}, {60, 0, 40}, {60, 0, 0}, {30, 0, 0}};
  const auto lane = city.lane("Lane", corners, true);
  // On the last side of the loop, heading for its first corner.
  TrafficCar& car = city.car("Car", Vec3(20.0F, 0.3F, 0.0F), -90.0F, lane[0]);

  std::vector<const TrafficWaypoint*> passed;
  float worst = 0.0F;
  float fastest = 0.0F;
  // Ends after nine waypoints, the eight corners and the first one again, or after 6000 steps if
  // the car gets stuck; the size check below tells the two apart.
  for (int step = 0; step < 50 * 120 && passed.size() < corners.size() + 1; ++step) {
    city.steps(1);
    // previous() keeps its value for many steps, so a waypoint is recorded only when it differs
    // from the last one recorded.
    if (car.previous() != nullptr && (passed.empty() || passed.back() != car.previous())) {
      passed.push_back(car.previous());
    }
    if (!passed.empty()) {
      worst = std::max(worst, off_lane(car.object().position(), corners));
    }
    fastest = std::max(fastest, car.forward_speed());
  }
  ASSERT_EQ(passed.size(), corners.size() + 1) << "a whole lap and back to the start";
  for (std::size_t i = 0; i < passed.size(); ++i) {
    // The modulo maps the ninth entry, index 8, back to lane[0].
    EXPECT_EQ(passed[i], lane[i % lane.size()]) << "waypoint " << i << " in lane order";
  }
  EXPECT_LT(worst, lane[0]->lane_width * 0.5F) << "stayed inside its lane";
  // Dividing by 3.6 turns km/h into m/s. A limit of 36 would be 10 m/s, so the top speed would
  // have to lie above 6 and at most at 10.5.
  EXPECT_LE(fastest, lane[0]->speed_limit / 3.6F + 0.5F) << "kept to the limit";
  EXPECT_GT(fastest, 0.6F * lane[0]->speed_limit / 3.6F) << "and got going";
}

// What stands in the car's lane.
struct BlockerCase {
  const char* name;
  bool blocker_is_player;
};
TR_PRINT_CASE_BY_NAME(BlockerCase)

class TrafficCarBlockerTest : public ::testing::TestWithParam<BlockerCase> {};

TEST_P(TrafficCarBlockerTest, stopsBehindACarInTheWay) {
  const BlockerCase& c = GetParam();
  Streets city;
  const auto lane = city.lane("Lane", {{0, 0, 0}, {0, 0, 150}, {0, 0, 300}}, false);
  TrafficCar& car = city.car("Car", Vec3(0.0F, 0.3F, -5.0F), 0.0F, lane[0]);
  SceneObject& blocker = city.object("Blocker", Vec3(0.0F, 1.0F, 90.0F));
  blocker.add_component<RigidBody>().mass = 1500.0F;
  blocker.add_component<BoxCollider>().size = Vec3(2.0F, 2.0F, 4.0F);
  // Each case marks the blocker in one way only, by tag or by layer, so the car has to recognise
  // either mark without the other.
  if (c.blocker_is_player) {
    blocker.set_tag("Player");
  } else {
    blocker.set_layer(kTrafficLayer);
  }
  city.seconds(40.0);
  const VehicleDescription d = description_for(VehicleKind::Car);
  // Adding the z offsets directly works because the lane runs straight along +z and the car keeps
  // facing that way.
  const float front = car.object().position().z + d.chassis_center.z + d.chassis_half_extents.z;
  // The blocker is 4 m long, so its near face is 2 m before its centre, at z = 88.
  const float gap = blocker.position().z - 2.0F - front;
  EXPECT_LT(std::abs(car.forward_speed()), 0.3F);
  EXPECT_GT(gap, 0.5F) << "no contact";
  EXPECT_LT(gap, 6.0F) << "closed up";
  // The blocker is a free 1500 kg body, not a kinematic one, so a push would show as movement.
  EXPECT_NEAR(blocker.position().z, 90.0F, 0.1F) << "never pushed it";
}

INSTANTIATE_TEST_SUITE_P(Blockers, TrafficCarBlockerTest,
                         ::testing::Values(BlockerCase{"a parked traffic car", false},
                                           BlockerCase{"the player's vehicle", true}),
                         CaseNamer{});

// Whether the car holding the junction lets it go, and how long the waiting car then takes to be through.
struct JunctionHoldCase {
  const char* name;
  bool released;     // the holder lets the junction go after the wait
  double then_wait;  // s, after which the car is through
};
TR_PRINT_CASE_BY_NAME(JunctionHoldCase)

class TrafficCarJunctionTest : public ::testing::TestWithParam<JunctionHoldCase> {};

TEST_P(TrafficCarJunctionTest, waitsInFrontOfAJunctionAnotherCarHolds) {
  const JunctionHoldCase& c = GetParam();
  Streets city;
  // Two lanes crossing at the origin; the crossing points are forks, so a junction.
  const auto north = city.lane("North", {{0, 0, -120}, {0, 0, -4}, {0, 0, 4}, {0, 0, 120}}, false);
  const auto east = city.lane("East", {{-120, 0, 0}, {-4, 0, 0}, {4, 0, 0}, {120, 0, 0}}, false);
  // The two cross links let a car turn from either lane into the other, giving north[1] and
  // east[1] two ways on each.
  Streets::link(*north[1], *east[2]);
  Streets::link(*east[1], *north[2]);
  TrafficNetwork& network = TrafficNetwork::shared();
  const int junction = network.junction_of(north[1]);
  ASSERT_GE(junction, 0);
  EXPECT_EQ(network.junction_of(east[2]), junction) << "the crossing's points form one junction";
  EXPECT_EQ(network.junction_of(north[0]), TrafficNetwork::kNoJunction);

  // Parked beyond the crossing and 3 m to the side of the east lane, with its autopilot off, so it
  // holds the junction by claim alone and does not block the road.
  TrafficCar& holder = city.car("Holder", Vec3(30.0F, 0.3F, 3.0F), 90.0F, east[3]);
  holder.autopilot = false;
  TrafficCar& car = city.car("Car", Vec3(0.0F, 0.3F, -100.0F), 0.0F, north[1]);
  city.steps(1);
  // Claimed while the car is still about 96 m short of its first waypoint, so it finds the
  // junction already taken on arrival.
  ASSERT_TRUE(network.claim(junction, holder));
  city.seconds(15.0);
  EXPECT_LT(std::abs(car.forward_speed()), 0.3F);
  EXPECT_LT(car.object().position().z, -4.0F) << "waits short of the junction";
  EXPECT_GT(car.object().position().z, -15.0F) << "at the junction";

  if (c.released) {
    network.release(junction, holder);
  }
  city.seconds(c.then_wait);
  const Vec3 p = car.object().position();
  // The car may go straight on or turn east at north[1], so getting past 10 m on either axis
  // counts as through.
  EXPECT_TRUE(p.z > 10.0F || p.x > 10.0F) << "through the junction";
}

INSTANTIATE_TEST_SUITE_P(Holders, TrafficCarJunctionTest,
                         ::testing::Values(JunctionHoldCase{"goes once the holder lets the junction go", true, 15.0},
                                           JunctionHoldCase{"goes anyway when the holder never comes through", false,
                                                            25.0}),
                         CaseNamer{});

TEST(TrafficCarTest, forksAreChosenFromTheSeededGenerator) {
  // A fork F with two ways round (through L or R) meeting again at M.
  auto run = [](std::int32_t seed) {
    // A new city for each run, so that the seed is the only thing that differs between runs.
    Streets city;
    auto& f = city.object("F", Vec3(0.0F, 0.0F, 0.0F)).add_component<TrafficWaypoint>();
    auto& l = city.object("L", Vec3(-30.0F, 0.0F, 40.0F)).add_component<TrafficWaypoint>();
    auto& r = city.object("R", Vec3(30.0F, 0.0F, 40.0F)).add_component<TrafficWaypoint>();
    auto& m = city.object("M", Vec3(0.0F, 0.0F, 80.0F)).add_component<TrafficWaypoint>();
    auto& back_r = city.object("BackR", Vec3(60.0F, 0.0F, 40.0F)).add_component<TrafficWaypoint>();
    auto& back = city.object("Back", Vec3(40.0F, 0.0F, -30.0F)).add_component<TrafficWaypoint>();
    Streets::link(f, l);
    Streets::link(f, r);
    Streets::link(l, m);
    Streets::link(r, m);
    Streets::link(m, back_r);
    Streets::link(back_r, back);
    Streets::link(back, f);
    TrafficCar& car = city.car("Car", Vec3(0.0F, 0.3F, -10.0F), 0.0F, &f);
    // Set before the first step, so that every choice of the run comes from this seed.
    car.seed = seed;
    std::string picks;
    const TrafficWaypoint* last = nullptr;
    for (int step = 0; step < 50 * 240 && picks.size() < 6; ++step) {
      city.steps(1);
      const TrafficWaypoint* p = car.previous();
      // last follows every waypoint passed, not just L and R. Choosing L on two laps running
      // therefore counts twice, because M and the others come in between.
      if (p != last && (p == &l || p == &r)) {
        picks += p == &l ? 'L' : 'R';
      }
      last = p;
    }
    return picks;
  };
  const std::string first = run(7);
  // Fewer than six picks means the step limit ran out before the car had done its laps.
  EXPECT_EQ(first.size(), 6U);
  EXPECT_EQ(run(7), first) << "same seed, same choices";
  // Six picks from one seed could all fall on the same side, so the picks of four seeds are pooled
  // before both sides are expected.
  std::string all = first;
  for (const std::int32_t seed : {1, 2, 3}) {
    all += run(seed);
  }
  EXPECT_NE(all.find('L'), std::string::npos);
  EXPECT_NE(all.find('R'), std::string::npos);
}

// Counts trigger entries on the object it sits on.
class Touches final : public ComponentOf<Touches> {
 public:
  static void describe(Describe<Touches>& d) { d.name("Touches"); }
  void on_trigger_enter(Collider& other) override {
    // Counting only colliders tagged Player keeps any other contact with the zone out of the total
    // checked at the end.
    if (other.object().tag() == "Player") {
      ++count;
    }
  }
  int count = 0;
};

TEST(PedestrianTest, walksItsLoopAndItsTriggerMeetsThePlayer) {
  PhysicsTestRuntime rt;
  rt.ground();
  const std::vector<Vec3> corners{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  std::vector<PedestrianWaypoint*> loop;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    loop.push_back(&rt.object("Walk" + std::to_string(i), corners[i]).add_component<PedestrianWaypoint>());
  }
  for (std::size_t i = 0; i < loop.size(); ++i) {
    loop[i]->next.emplace_back(&loop[(i + 1) % loop.size()]->object());
  }
  SceneObject& person = rt.object("Person", Vec3(0.0F, 0.0F, -2.0F));
  person.set_layer(kPedestrianLayer);
  person.set_tag("Pedestrian");
  person.add_component<RigidBody>().set_kinematic(true);
  auto& capsule = person.add_component<CapsuleCollider>();
  capsule.center = Vec3(0.0F, 0.9F, 0.0F);
  capsule.radius = 0.3F;
  capsule.height = 1.8F;
  // The trigger sits on a child without a body of its own, so it depends on the person's kinematic
  // body to carry it along.
  SceneObject& hit_zone = person.add_child("HitZone");
  auto& zone = hit_zone.add_component<BoxCollider>();
  zone.center = Vec3(0.0F, 0.9F, 0.0F);
  zone.size = Vec3(1.2F, 1.8F, 1.2F);
  zone.is_trigger = true;
  auto& touches = hit_zone.add_component<Touches>();
  auto& walker = person.add_component<Pedestrian>();
  walker.start_waypoint = &loop[0]->object();

  std::vector<const PedestrianWaypoint*> reached;
  float worst = 0.0F;
  for (int step = 0; step < 50 * 40; ++step) {
    // The target is read before the step and compared after it: when it changes, the old target is
    // the one just reached.
    const PedestrianWaypoint* before = walker.target();
    rt.steps(1);
    if (walker.target() != before && before != nullptr) {
      reached.push_back(before);
    }
    // The person starts 2 m outside the loop, so distance is measured only once the first corner
    // has been reached.
    if (!reached.empty()) {
      worst = std::max(worst, off_lane(person.position(), corners));
    }
  }
  ASSERT_GE(reached.size(), 5U);
  // Four corners and the first again: index 4 maps back to loop[0], which shows that the walk
  // closes its loop.
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(reached[i], loop[i % loop.size()]);
  }
  EXPECT_LT(worst, 1e-3F) << "on the pavement";
  // Two unit vectors differ by zero length only when they point the same way, so this compares
  // directions whatever the distance to the target.
  EXPECT_NEAR(
      glm::length(walker.object().forward() - glm::normalize(walker.target()->object().position() - person.position())),
      0.0F, 1e-3F)
      << "facing where it walks";

  // A player body in its way meets the trigger child; the kinematic body follows the
  // walk, so the trigger does too.
  SceneObject& player = rt.object("PlayerBox", person.position() + Vec3(0.0F, 0.9F, 0.0F));
  player.set_tag("Player");
  player.add_component<RigidBody>().set_kinematic(true);
  player.add_component<BoxCollider>();
  rt.steps(2);
  // Exactly one, although two steps have run: an overlap that lasts is not counted again.
  EXPECT_EQ(touches.count, 1);
}

TEST(RagdollThrowTest, tumblesAwayTheWayThePlayerWasGoing) {
  PhysicsTestRuntime rt;
  rt.ground();
  SceneObject& truck = rt.object("Truck", Vec3(0.0F, 0.0F, -20.0F));
  truck.add_component<RigidBody>().mass = 8000.0F;
  auto& chassis = truck.add_component<BoxCollider>();
  chassis.center = Vec3(0.0F, 1.5F, 0.0F);
  chassis.size = Vec3(2.5F, 2.0F, 8.0F);
  truck.add_component<VehicleController>().is_player = true;
  rt.steps(1);
  // The truck has to be moving before the ragdoll takes its first step. Its front is at about z =
  // -20 + 4 = -16, far from the body at 0, so the velocity read one step later cannot come from a
  // collision.
  truck.get_component<RigidBody>()->set_velocity(Vec3(0.0F, 0.0F, 10.0F));

  SceneObject& body = rt.object("Ragdoll", Vec3(0.0F, 0.1F, 0.0F));
  body.set_layer(kPedestrianLayer);
  body.add_component<RigidBody>().mass = 70.0F;
  auto& capsule = body.add_component<CapsuleCollider>();
  capsule.center = Vec3(0.0F, 0.9F, 0.0F);
  capsule.radius = 0.28F;
  capsule.height = 1.8F;
  auto& ragdoll = body.add_component<Ragdoll>();
  rt.steps(1);
  const Vec3 v = body.get_component<RigidBody>()->velocity();
  // carry is the share of the player's speed handed on: with 0.5, the body would leave at 5 m/s,
  // give or take 0.3.
  EXPECT_NEAR(v.z, 10.0F * ragdoll.carry, 0.3F) << "carried along";
  EXPECT_GT(v.y, 2.0F) << "thrown up";
  EXPECT_GT(glm::length(body.get_component<RigidBody>()->angular_velocity()), 1.0F) << "spinning";
  rt.steps(150);
  EXPECT_GT(body.position().z, 3.0F);
  EXPECT_LT(body.position().y, 1.0F) << "down on the ground again";
}

}  // namespace
}  // namespace tr::test
