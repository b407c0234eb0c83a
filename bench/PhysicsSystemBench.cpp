// Cost of one physics step of a city-sized load through the runtime's physics
// components, against the same load in a bare PhysicsWorld stepped directly.
//
// The load: the player's truck (VehicleController, 8 t), 30 traffic cars (TrafficCar
// on lane loops), 60 pedestrians (Pedestrian walkers with kinematic capsules and a
// trigger volume each), 300 buildings (static BoxColliders), the four city boundaries
// (layer 13) on a static triangle-mesh ground (MeshCollider), and 200 trigger volumes
// with a component listening on each. The bare world gets the same bodies and shapes,
// its vehicles held at a cruising speed and its walkers moved back and forth.
//
// Prints p50 / p99 microseconds of:
//   - the physics service's step (PhysicsSystem::physics_step: following the objects,
//     the world's step, writing poses back, delivering trigger events),
//   - the kits' own per-step work (autopilots, walkers, the controller),
//   - the bare world's step (kinematic moves and the world's step),
// and the ratio of the first to the last. Targets: p99 of the service's step under
// 2 ms, the ratio at most 1.3x. Numbers are reported, not asserted.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/Percentiles.h"
#include "bench/StepStopwatch.h"
#include "platform/core/MemoryStore.h"
#include "platform/core/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/VehicleModel.h"
#include "platform/traffic/Pedestrian.h"
#include "platform/traffic/PedestrianWaypoint.h"
#include "platform/traffic/TrafficCar.h"
#include "platform/traffic/TrafficWaypoint.h"
#include "platform/vehicle/VehicleController.h"

namespace {

using Clock = std::chrono::steady_clock;
using tr::Vec3;

// Both sides are advanced by this same step: the runtime in ComponentCity::step and the bare world
// in BareCity::step. The 1600 steps of a run make 32 s of simulated time.
constexpr double kStep = 0.02;
// Run but left out of the samples. They still count in the events-per-step averages that the two
// report() methods print.
constexpr int kWarmupSteps = 100;
// With 1500 samples the p99 rests on about the 15 slowest steps, so a much smaller value would
// make it jumpy.
constexpr int kMeasuredSteps = 1500;
constexpr float kCruise = 11.0F;        // m/s, bare traffic
constexpr float kPlayerCruise = 14.0F;  // m/s

// Holds half extents. The bare world takes them as they are, while BoxCollider wants full sizes
// and gets them doubled.
struct Box {
  Vec3 center;
  Vec3 half;
};

// The plain description that both cities are built from. Any change to the load belongs here, so
// that the two sides stay comparable.
struct City {
  std::vector<Vec3> ground_vertices;
  std::vector<std::int32_t> ground_indices;
  std::vector<Box> buildings;
  std::vector<Box> boundaries;
  std::vector<Box> triggers;
  // Lane loops: northbound on the east side of a road, southbound on its west side.
  std::vector<std::vector<Vec3>> lanes;
  // Four corners each. The component pedestrians are linked round all four, the bare walkers use
  // only corners 0 and 1.
  std::vector<std::vector<Vec3>> walks;  // pavement rectangles
};

// Roads every 100 m both ways across a 1 km square; buildings fill the blocks.
float road(int k) { return -450.0F + 100.0F * float(k); }

// All randomness comes from one generator, so adding or removing a draw shifts every later value:
// the walks change if the number of buildings does. Both sides read the same finished City, so
// they still match each other.
City make_city(std::uint32_t seed) {
  std::mt19937 rng(seed);
  auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  City city;
  constexpr int kCells = 40;
  constexpr float kSize = 1000.0F;
  // The bounds are inclusive because 40 cells need 41 vertices a side, giving 1681 vertices spaced
  // 25 m apart.
  for (int j = 0; j <= kCells; ++j) {
    for (int i = 0; i <= kCells; ++i) {
      city.ground_vertices.emplace_back(-kSize / 2 + kSize * float(i) / kCells, 0.0F,
                                        -kSize / 2 + kSize * float(j) / kCells);
    }
  }
  for (int j = 0; j < kCells; ++j) {
    for (int i = 0; i < kCells; ++i) {
      // Vertices lie in rows of 41, so a + 41 is the neighbour one cell further in z. Cell i = 2,
      // j = 1 has a = 43, b = 44, c = 84 and d = 85.
      const std::int32_t a = j * (kCells + 1) + i;
      const std::int32_t b = a + 1;
      const std::int32_t c = a + kCells + 1;
      const std::int32_t d = c + 1;
      // The order a, c, b and b, c, d makes both triangles wind so that their normals point up
      // (+y). Swapping two indices would turn a triangle to face downwards.
      city.ground_indices.insert(city.ground_indices.end(), {a, c, b, b, c, d});
    }
  }
  // The grid offers 9 x 9 x 4 = 324 places. The size test is repeated in each loop so that all
  // three end at 300, which is reached after 75 blocks.
  for (int bx = 0; bx < 9 && city.buildings.size() < 300; ++bx) {
    for (int bz = 0; bz < 9 && city.buildings.size() < 300; ++bz) {
      for (int q = 0; q < 4 && city.buildings.size() < 300; ++q) {
        // q % 2 picks the x half of the block and q / 2 the z half, so q = 3 sits 69 m from both
        // roads. With the largest half extent (16) and shift (2), a wall is still 31 - 18 = 13 m
        // from the road's centre line, clear of the walks, which reach 11 m.
        const float cx = road(bx) + 31.0F + 38.0F * float(q % 2);
        const float cz = road(bz) + 31.0F + 38.0F * float(q / 2);
        const Vec3 half(uniform(6.0F, 16.0F), uniform(5.0F, 30.0F), uniform(6.0F, 16.0F));
        // The centre height equals the half height, so every building stands on the ground at y =
        // 0.
        city.buildings.push_back({{cx + uniform(-2.0F, 2.0F), half.y, cz + uniform(-2.0F, 2.0F)}, half});
      }
    }
  }
  // Walls 5 m in half thickness, centred at 505, put their inner faces at 500, right on the edge
  // of the ground. The half length of 510 makes them overlap at the corners and leaves no gap.
  city.boundaries = {{{0.0F, 5.0F, 505.0F}, {510.0F, 5.0F, 5.0F}},
                     {{0.0F, 5.0F, -505.0F}, {510.0F, 5.0F, 5.0F}},
                     {{505.0F, 5.0F, 0.0F}, {5.0F, 5.0F, 510.0F}},
                     {{-505.0F, 5.0F, 0.0F}, {5.0F, 5.0F, 510.0F}}};
  // Roads 0 and 9, the outermost, get no lanes.
  for (int k = 1; k <= 8; ++k) {
    std::vector<Vec3> lane;
    // Gives 23 points going north. The southbound loop adds 23 more, so indices 0 to 22 of a lane
    // are northbound, which the car placement in both cities relies on.
    for (float z = -440.0F; z <= 440.0F; z += 40.0F) {
      lane.emplace_back(road(k) + 3.5F, 0.0F, z);
    }
    for (float z = 440.0F; z >= -440.0F; z -= 40.0F) {
      lane.emplace_back(road(k) - 3.5F, 0.0F, z);
    }
    city.lanes.push_back(lane);
  }
  for (int i = 0; i < 60; ++i) {
    const float x = road(1 + i % 8) + 8.0F;
    // Walks on one road start 90 m apart and take at most 30 + 40 = 70 m, so they never overlap.
    const float z = -400.0F + 90.0F * float(i / 8) + uniform(0.0F, 30.0F);
    city.walks.push_back({{x, 0.0F, z}, {x, 0.0F, z + 40.0F}, {x + 3.0F, 0.0F, z + 40.0F}, {x + 3.0F, 0.0F, z}});
  }
  for (int i = 0; i < 100; ++i) {  // on the lanes
    // These sit on the northbound side only, spanning 0.5 to 6.5 m east of the road's centre and 0
    // to 4 m in height.
    city.triggers.push_back({{road(1 + i % 8) + 3.5F, 2.0F, -400.0F + 65.0F * float(i / 8)}, {3.0F, 2.0F, 3.0F}});
  }
  for (int i = 0; i < 100; ++i) {  // on the pavements
    // Spans 7 to 11 m from the road's centre, which covers the full width of the walks at 8 to 11
    // m.
    city.triggers.push_back({{road(1 + i % 8) + 9.0F, 2.0F, -430.0F + 70.0F * float(i / 8)}, {2.0F, 2.0F, 2.0F}});
  }
  return city;
}

// Proportional control around a holding throttle of 0.3. At 14 m/s wanted, 12.6 m/s or less gives
// full throttle (0.3 + 0.5 * 1.4 = 1) and 14.6 m/s or more gives none. It never brakes.
float cruise_throttle(float speed, float target) { return std::clamp(0.3F + 0.5F * (target - speed), 0.0F, 1.0F); }

// A game component on each trigger volume, as speed cameras and pickups are.
class Listener final : public tr::ComponentOf<Listener> {
 public:
  static void describe(tr::Describe<Listener>& d) { d.name("Listener"); }
  void on_trigger_enter(tr::Collider& /*other*/) override { ++events; }
  void on_trigger_stay(tr::Collider& /*other*/) override { ++events; }
  void on_trigger_exit(tr::Collider& /*other*/) override { ++events; }
  // One total for all listeners, on the city's trigger volumes and the pedestrians' hit zones
  // alike. Enter, stay and exit each add one.
  static inline std::uint64_t events = 0;
};

// --- Through the components -------------------------------------------------------

class ComponentCity {
 public:
  explicit ComponentCity(const City& city) : runtime_(options()) {
    using namespace tr;
    // The two stopwatches bracket the physics service, and the measurement relies on the systems
    // running in the order they are added. A system added between them would be billed to the
    // service.
    runtime_.add_system(std::make_shared<tr::bench::StepStopwatch>(before_));
    physics_ = std::make_shared<PhysicsSystem>();
    runtime_.add_system(physics_);
    runtime_.add_system(std::make_shared<tr::bench::StepStopwatch>(after_));
    // The same three pairs are ignored in BareCity. They must be kept equal, or one side would do
    // collision work that the other skips.
    physics_->ignore_layer_collision(kPedestrianLayer, kBoundaryLayer);
    physics_->ignore_layer_collision(kTrafficLayer, kBoundaryLayer);
    physics_->ignore_layer_collision(kPedestrianLayer, kTrafficLayer);
    Scene& scene = *runtime_.active_scene();

    auto& ground = scene.create_object("Ground").add_component<MeshCollider>();
    ground.vertices = city.ground_vertices;
    ground.indices = city.ground_indices;
    auto add_box = [&](const Box& b, int layer, bool trigger) -> SceneObject& {
      SceneObject& o = scene.create_object(trigger ? "Trigger" : "Building");
      o.set_layer(layer);
      o.set_position(b.center);
      auto& box = o.add_component<BoxCollider>();
      box.size = b.half * 2.0F;
      box.is_trigger = trigger;
      return o;
    };
    for (const Box& b : city.buildings) {
      add_box(b, kDefaultLayer, false);
    }
    for (const Box& b : city.boundaries) {
      add_box(b, kBoundaryLayer, false);
    }
    for (const Box& b : city.triggers) {
      add_box(b, kDefaultLayer, true).add_component<Listener>();
    }

    std::vector<std::vector<TrafficWaypoint*>> lanes;
    for (const auto& points : city.lanes) {
      std::vector<TrafficWaypoint*> lane;
      for (const Vec3& p : points) {
        SceneObject& o = scene.create_object("Waypoint");
        o.set_position(p);
        lane.push_back(&o.add_component<TrafficWaypoint>());
      }
      for (std::size_t i = 0; i < lane.size(); ++i) {
        // The modulo links the last waypoint back to the first, so the cars can circle without
        // end.
        lane[i]->next.emplace_back(&lane[(i + 1) % lane.size()]->object());
      }
      lanes.push_back(lane);
    }
    const VehicleDescription truck = description_for(VehicleKind::Truck);
    const VehicleDescription car = description_for(VehicleKind::Car);
    auto chassis = [&](SceneObject& o, const VehicleDescription& d) {
      o.add_component<RigidBody>().mass = float(d.mass);
      auto& box = o.add_component<BoxCollider>();
      box.center = d.chassis_center;
      box.size = d.chassis_half_extents * 2.0F;
    };
    SceneObject& player = scene.create_object("Truck");
    player.set_tag("Player");
    // The truck drives along a crossing road, so the road offset goes into z, and the yaw of 90
    // degrees turns it from +z to +x. At 14 m/s it would cover 448 m in 32 s, ending near x = 8,
    // well short of the wall at 500.
    player.set_position(Vec3(-440.0F, 0.3F, road(4) + 3.5F));
    player.set_euler_angles(Vec3(0.0F, 90.0F, 0.0F));
    chassis(player, truck);
    player_ = &player.add_component<VehicleController>();
    for (int i = 0; i < 30; ++i) {
      const auto& lane = lanes[std::size_t(i % 8)];
      // Up to four cars share a lane, aiming at points 1, 7, 13 and 19, all northbound. Car 29
      // takes lane 5 and point 19.
      const std::size_t at = std::size_t(1 + (i / 8) * 6);
      SceneObject& o = scene.create_object("Car");
      o.set_layer(kTrafficLayer);
      o.set_tag("Traffic");
      // Starts 2 m past the point before its target, leaving 38 m to drive. Cars on one lane are 6
      // * 40 = 240 m apart. BareCity uses the same positions.
      o.set_position(lane[at - 1]->object().position() + Vec3(0.0F, 0.3F, 2.0F));
      chassis(o, car);
      auto& traffic = o.add_component<TrafficCar>();
      traffic.start_waypoint = &lane[at]->object();
      traffic.seed = i + 1;
    }
    for (const auto& points : city.walks) {
      std::vector<PedestrianWaypoint*> walk;
      for (const Vec3& p : points) {
        SceneObject& o = scene.create_object("Walk");
        o.set_position(p);
        walk.push_back(&o.add_component<PedestrianWaypoint>());
      }
      for (std::size_t i = 0; i < walk.size(); ++i) {
        walk[i]->next.emplace_back(&walk[(i + 1) % walk.size()]->object());
      }
      SceneObject& person = scene.create_object("Pedestrian");
      person.set_layer(kPedestrianLayer);
      person.set_tag("Pedestrian");
      person.set_position(points[0]);
      // Kinematic, so the walker's own motion places the body and contacts do not push it, as with
      // the bare walkers.
      person.add_component<RigidBody>().set_kinematic(true);
      auto& capsule = person.add_component<CapsuleCollider>();
      capsule.center = Vec3(0.0F, 0.9F, 0.0F);
      capsule.radius = 0.3F;
      capsule.height = 1.8F;
      SceneObject& zone = person.add_child("HitZone");
      // The zone is an object of its own, and its layer is set so that the ignored pairs hold for
      // the trigger as well as for the capsule.
      zone.set_layer(kPedestrianLayer);
      auto& box = zone.add_component<BoxCollider>();
      box.center = Vec3(0.0F, 0.9F, 0.0F);
      box.size = Vec3(1.0F, 1.8F, 1.0F);
      box.is_trigger = true;
      zone.add_component<Listener>();
      // The person stands on corner 0 and heads for corner 1, so there is a full 40 m side to walk
      // from the first step.
      person.add_component<Pedestrian>().start_waypoint = &walk[1]->object();
    }
  }

  // One frame of exactly one physics step; returns (kits' work, service step) in µs.
  std::pair<double, double> step() {
    // The throttle follows from the speed left by the previous step. It is set before the clock
    // starts, so it counts in neither result.
    player_->set_controls({0.0F, cruise_throttle(player_->forward_speed(), kPlayerCruise), 0.0F});
    const auto start = Clock::now();
    runtime_.advance(kStep);
    (void)start;
    // The stopwatches overwrite before_ and after_ at each physics step. If advance() ran no step,
    // before_ would be older than start and this would come out negative; with several steps only
    // the last one's stamps would remain.
    const double kits = std::chrono::duration<double, std::micro>(before_ - start).count();
    const double service = std::chrono::duration<double, std::micro>(after_ - before_).count();
    return {kits, service};
  }

  void report() {
    int moving = 0;
    int cars = 0;
    // Looking at the roots is enough, because each car is created directly in the scene and not as
    // a child.
    for (tr::SceneObject* root : runtime_.all_roots()) {
      if (const auto* c = root->get_component<tr::TrafficCar>()) {
        ++cars;
        // A check that the load is still a live one: a jammed or parked city would make the step
        // times look better than they should.
        moving += c->forward_speed() > 3.0F ? 1 : 0;
      }
    }
    // Listener::events covers the warm-up too, and so does steps_. At least one step must have
    // been counted, since steps_ is the divisor.
    std::printf(
        "components: %d of %d traffic cars moving at the end, truck at %.1f km/h, %.2f trigger calls per step\n",
        moving, cars, double(player_->forward_speed()) * 3.6, double(Listener::events) / double(steps_));
  }

  // Must be called once for each step(), which does not count itself; otherwise the average in
  // report() is wrong.
  void count_step() { ++steps_; }

 private:
  // Static because it runs in the constructor's initializer list, before the members exist.
  static tr::RuntimeOptions options() {
    tr::RuntimeOptions o;
    o.store = &store_;
    return o;
  }
  // The runtime is given a pointer to this store, so it is static and outlives any ComponentCity.
  static inline tr::MemoryStore store_;
  tr::Runtime runtime_;
  std::shared_ptr<tr::PhysicsSystem> physics_;
  tr::VehicleController* player_ = nullptr;
  Clock::time_point before_;
  Clock::time_point after_;
  std::uint64_t steps_ = 0;
};

// --- The bare world ---------------------------------------------------------------

class BareCity {
 public:
  // Builds the same bodies, shapes and layers as ComponentCity by direct calls. Keeps a reference
  // to the city, which must outlive this object.
  explicit BareCity(const City& city) : city_(city) {
    using namespace tr;
    world_.ignore_layer_collision(kPedestrianLayer, kBoundaryLayer);
    world_.ignore_layer_collision(kTrafficLayer, kBoundaryLayer);
    world_.ignore_layer_collision(kPedestrianLayer, kTrafficLayer);
    ColliderDesc ground;
    MeshShape mesh;
    mesh.vertices = city.ground_vertices;
    mesh.indices.assign(city.ground_indices.begin(), city.ground_indices.end());
    ground.shape = mesh;
    (void)world_.add_static_collider(ground);
    auto add_box = [this](const Box& b, int layer, bool trigger) {
      ColliderDesc desc;
      desc.shape = BoxShape{b.half};
      desc.position = glm::dvec3(b.center);
      desc.layer = std::uint8_t(layer);
      desc.is_trigger = trigger;
      (void)world_.add_static_collider(desc);
    };
    for (const Box& b : city.buildings) {
      add_box(b, kDefaultLayer, false);
    }
    for (const Box& b : city.boundaries) {
      add_box(b, kBoundaryLayer, false);
    }
    for (const Box& b : city.triggers) {
      add_box(b, kDefaultLayer, true);
    }
    const VehicleDescription truck = description_for(VehicleKind::Truck);
    const VehicleDescription car = description_for(VehicleKind::Car);
    const glm::quat east = glm::angleAxis(glm::radians(90.0F), Vec3(0.0F, 1.0F, 0.0F));
    // The truck must be added first: step() gives index 0 the player's cruising speed and all
    // others the traffic speed.
    vehicles_.push_back(std::make_unique<VehicleModel>(
        world_, VehicleModel::create_chassis(world_, truck, glm::dvec3(-440.0, 0.3, road(4) + 3.5), east), truck));
    for (int i = 0; i < 30; ++i) {
      // (i / 8) * 6 is the point before the target that ComponentCity picks, so both sides start
      // the cars in the same places.
      const Vec3 start = city.lanes[std::size_t(i % 8)][std::size_t((i / 8) * 6)] + Vec3(0.0F, 0.3F, 2.0F);
      vehicles_.push_back(std::make_unique<VehicleModel>(
          world_,
          VehicleModel::create_chassis(world_, car, glm::dvec3(start), glm::quat(1.0F, 0.0F, 0.0F, 0.0F),
                                       std::uint8_t(kTrafficLayer)),
          car));
    }
    for (const auto& walk : city.walks) {
      BodyDesc desc;
      desc.type = BodyType::Kinematic;
      desc.position = glm::dvec3(walk[0]);
      const BodyId body = world_.create_body(desc);
      ColliderDesc capsule;
      capsule.shape = CapsuleShape{0.3F, 1.8F};
      capsule.position = glm::dvec3(0.0, 0.9, 0.0);
      capsule.layer = std::uint8_t(kPedestrianLayer);
      (void)world_.add_collider(body, capsule);
      ColliderDesc zone;
      // Half extents here, equal to the 1.0 x 1.8 x 1.0 hit zone of the component side. Raised by
      // 0.9, the box spans 0 to 1.8 m above the body's origin.
      zone.shape = BoxShape{Vec3(0.5F, 0.9F, 0.5F)};
      zone.position = glm::dvec3(0.0, 0.9, 0.0);
      zone.layer = std::uint8_t(kPedestrianLayer);
      zone.is_trigger = true;
      (void)world_.add_collider(body, zone);
      walkers_.push_back(body);
    }
  }

  double step(int i) {
    // The timing here takes in the throttle, the vehicles' and walkers' moves, the world's step
    // and the reading of its events.
    const auto start = Clock::now();
    // The time at the end of this step, so walkers already move in step 0. i must rise by one per
    // call, as a walker's place follows from it directly and a gap would make it jump.
    const double time = (i + 1) * kStep;
    for (std::size_t v = 0; v < vehicles_.size(); ++v) {
      const float target = v == 0 ? kPlayerCruise : kCruise;
      vehicles_[v]->move(cruise_throttle(vehicles_[v]->forward_speed(), target), 0.0F, 0.0F, 0.0F);
    }
    for (std::size_t w = 0; w < walkers_.size(); ++w) {
      // Up the first side of the walk and back at 1.4 m/s.
      const auto& walk = city_.walks[w];
      const double length = glm::distance(walk[0], walk[1]);
      // s runs over the way there and back, and t folds it into 0 to 1 and down again. On the last
      // step, time = 32 s gives s = 44.8 m on a 40 m side, so t = 2 - 1.12 = 0.88 and the walker
      // is 4.8 m into its return. The length must not be zero.
      const double s = std::fmod(1.4 * time, 2.0 * length);
      const double t = s < length ? s / length : 2.0 - s / length;
      world_.move_kinematic(walkers_[w], glm::dvec3(walk[0]) + glm::dvec3(walk[1] - walk[0]) * t,
                            glm::quat(1.0F, 0.0F, 0.0F, 0.0F));
    }
    world_.step(kStep);
    events_ += world_.trigger_events().size();
    ++steps_;
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }

  void report() const { std::printf("bare:       %.2f trigger events per step\n", double(events_) / double(steps_)); }

 private:
  const City& city_;
  // Declared before vehicles_, whose models are built on it: members are destroyed in reverse
  // order, so the models go before their world.
  tr::PhysicsWorld world_;
  std::vector<std::unique_ptr<tr::VehicleModel>> vehicles_;
  // Index w here belongs to city_.walks[w], so the order of creation must be kept.
  std::vector<tr::BodyId> walkers_;
  std::uint64_t events_ = 0;
  std::uint64_t steps_ = 0;
};

using tr::bench::percentiles;
using tr::bench::Percentiles;

}  // namespace

// Both step in alternation, so that whatever else the machine does falls on both alike.
int main() try {
  const City city = make_city(20261223U);
  // The truck and car counts are written into the text, so they must be changed by hand along with
  // the loops that create the vehicles.
  std::printf("city: %zu buildings, %zu triggers, 1 truck, 30 cars, %zu pedestrians, %zu ground triangles\n",
              city.buildings.size(), city.triggers.size(), city.walks.size(), city.ground_indices.size() / 3);
  ComponentCity components(city);
  BareCity bare(city);
  std::vector<double> service_micros;
  std::vector<double> kit_micros;
  std::vector<double> bare_micros;
  for (int i = 0; i < kWarmupSteps + kMeasuredSteps; ++i) {
    const auto [kits, service] = components.step();
    components.count_step();
    const double bare_time = bare.step(i);
    // Skips steps 0 to 99 and stores the next 1500, keeping the three sample lists equally long.
    if (i >= kWarmupSteps) {
      service_micros.push_back(service);
      kit_micros.push_back(kits);
      bare_micros.push_back(bare_time);
    }
  }
  components.report();
  bare.report();
  const Percentiles service = percentiles(service_micros);
  const Percentiles kits = percentiles(kit_micros);
  const Percentiles world = percentiles(bare_micros);
  std::printf("physics service step: p50 %.1f us, p99 %.1f us\n", service.p50, service.p99);
  std::printf("kits' per-step work:  p50 %.1f us, p99 %.1f us (autopilots, walkers, controller)\n", kits.p50, kits.p99);
  std::printf("bare world step:      p50 %.1f us, p99 %.1f us\n", world.p50, world.p99);
  // Each ratio divides one side's percentile by the other's, not step by step: p99s of 1300 us and
  // 1000 us print as 1.30x, even if the slow steps were different ones.
  std::printf("ratio service/bare: p50 %.2fx, p99 %.2fx (targets: p99 under 2000 us, ratio at most 1.3x)\n",
              service.p50 / world.p50, service.p99 / world.p99);
  // Missed targets still end in success. Only an exception, caught below, gives exit code 1.
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "physics system benchmark failed: %s\n", e.what());
  return 1;
}
