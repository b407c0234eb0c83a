// Cost of one physics step on a city-sized load, through the game's physics layer and
// in a bare Bullet world holding the same bodies, stepped directly.
//
// The load: the player's truck (8 t), 30 traffic cars (1.2 t raycast vehicles), 60
// pedestrians (kinematic capsules moved every step), 300 buildings (static boxes) and
// the four city boundaries on a static triangle-mesh ground, and 200 trigger volumes
// on lanes and pavements. Vehicles hold a cruising speed; both worlds get the same
// city from the same seed.
//
// Prints p50 / p99 microseconds per step for both and their ratio. Targets: p99 under
// 2 ms on one core, the layer at most 1.3x the bare world. Numbers are reported, not
// asserted.
//
// The bare world needs Bullet's own headers and flags (the PkgConfig::BULLET target
// defined by platform/physics); without them only the layer is measured.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <random>
#include <vector>

#include "bench/Percentiles.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/VehicleModel.h"

#if __has_include(<btBulletDynamicsCommon.h>)
// Set only when Bullet's headers are found. It gates BareScene and its half of main; the layer is
// measured either way.
#define TR_BENCH_BARE_BULLET 1
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Seconds per step in both worlds. The 100 warm-up steps give the vehicles 2 s to pull away from
// rest, and the 1500 measured ones cover another 30 s.
constexpr double kStep = 0.02;
constexpr int kWarmupSteps = 100;
constexpr int kMeasuredSteps = 1500;
constexpr float kCruise = 11.0F;        // m/s, traffic
constexpr float kPlayerCruise = 14.0F;  // m/s
constexpr std::uint8_t kPedestrianLayer = 8;
constexpr std::uint8_t kTrafficLayer = 9;
constexpr std::uint8_t kBoundaryLayer = 13;

struct Box {
  glm::vec3 center;
  glm::vec3 half;
};

struct Car {
  glm::dvec3 start;
  glm::quat heading;
};

struct Walker {
  glm::dvec3 from;
  glm::dvec3 to;
  double phase;  // 0..1 along the walk
};

// Plain data that both scenes are built from. Each scene keeps a reference to it for the walkers'
// paths, so it has to outlive them; main declares it first.
struct City {
  std::vector<glm::vec3> ground_vertices;
  std::vector<std::uint32_t> ground_indices;
  std::vector<Box> buildings;
  std::vector<Box> boundaries;
  std::vector<Box> triggers;
  Car player{};
  std::vector<Car> traffic;
  std::vector<Walker> walkers;
};

// Roads every 100 m both ways across a 1 km square; buildings fill the blocks.
double road(int k) { return -450.0 + 100.0 * k; }

// All the random values come from one generator in sequence, so an extra draw anywhere shifts
// every later one and changes the load. The result is built once and shared, which keeps the two
// worlds alike.
City make_city(std::uint32_t seed) {
  std::mt19937 rng(seed);
  auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  City city;

  // Cells of 25 m: 41 x 41 = 1681 vertices and 40 x 40 x 2 = 3200 triangles.
  constexpr int kCells = 40;
  constexpr float kSize = 1000.0F;
  for (int j = 0; j <= kCells; ++j) {
    for (int i = 0; i <= kCells; ++i) {
      city.ground_vertices.emplace_back(-kSize / 2 + kSize * float(i) / kCells, 0.0F,
                                        -kSize / 2 + kSize * float(j) / kCells);
    }
  }
  for (int j = 0; j < kCells; ++j) {
    for (int i = 0; i < kCells; ++i) {
      // Corners of cell (i, j) in the row-by-row vertex list: b is the next along x, c the next
      // along z, d the opposite one. Cell (0, 1) has 41, 42, 82 and 83. Both triangles, a-c-b and
      // b-c-d, are wound so that their normals point up.
      const std::uint32_t a = std::uint32_t(j * (kCells + 1) + i);
      const std::uint32_t b = a + 1;
      const std::uint32_t c = a + kCells + 1;
      const std::uint32_t d = c + 1;
      city.ground_indices.insert(city.ground_indices.end(), {a, c, b, b, c, d});
    }
  }

  // The grid has room for 9 x 9 x 4 = 324 buildings. Each loop tests the count, so filling stops
  // at exactly 300 and the last column of blocks is only partly built.
  for (int bx = 0; bx < 9 && city.buildings.size() < 300; ++bx) {
    for (int bz = 0; bz < 9 && city.buildings.size() < 300; ++bz) {
      for (int q = 0; q < 4 && city.buildings.size() < 300; ++q) {
        const int column = q % 2;  // quarters of the block
        const int row = q / 2;
        // A block is 12 m of margin, two quarters of 38 m and 12 m again, 100 m in all; 19 m is
        // half a quarter. Between the roads at -450 and -350 the centres are -419 and -381. The
        // largest half width, 16 m, plus 2 m of shift stays within those 19 m, so neighbours do
        // not overlap.
        const float cx = float(road(bx)) + 12.0F + 19.0F + 38.0F * float(column);
        const float cz = float(road(bz)) + 12.0F + 19.0F + 38.0F * float(row);
        const glm::vec3 half(uniform(6.0F, 16.0F), uniform(5.0F, 30.0F), uniform(6.0F, 16.0F));
        // The centre is as high as the half height, which stands the building on the ground at y =
        // 0.
        city.buildings.push_back({{cx + uniform(-2.0F, 2.0F), half.y, cz + uniform(-2.0F, 2.0F)}, half});
      }
    }
  }
  // The walls' inner faces lie at 500 m, right at the edge of the ground, and they reach from y =
  // 0 to 10. Each is 510 m in half length, so the corners are closed.
  city.boundaries = {{{0.0F, 5.0F, 505.0F}, {510.0F, 5.0F, 5.0F}},
                     {{0.0F, 5.0F, -505.0F}, {510.0F, 5.0F, 5.0F}},
                     {{505.0F, 5.0F, 0.0F}, {5.0F, 5.0F, 510.0F}},
                     {{-505.0F, 5.0F, 0.0F}, {5.0F, 5.0F, 510.0F}}};

  // glm takes w first, so this is the identity, facing +Z. A quarter turn about Y makes that +X
  // for east.
  const glm::quat north(1.0F, 0.0F, 0.0F, 0.0F);
  const glm::quat east = glm::angleAxis(glm::radians(90.0F), glm::vec3(0.0F, 1.0F, 0.0F));
  // Starts near the western edge on the road at z = -50. At 14 m/s the whole run of 32 s covers
  // about 448 m, which ends near the middle of the city, well before the far wall.
  city.player = {{-440.0, 0.3, road(4) + 3.5}, east};
  // Spread over the eight inner roads, `i / 8` rows apart.
  for (int i = 0; i < 30; ++i) {
    const int row = i / 8;
    // Eight cars to a row, one on each road from -350 to 350, with rows 60 m apart. Thirty cars
    // fill three rows and put six in the fourth.
    city.traffic.push_back({{road(1 + i % 8) + 3.5, 0.3, -420.0 + 60.0 * row}, north});
  }
  for (int i = 0; i < 60; ++i) {
    const int row = i / 8;
    const double x = road(1 + i % 8) + (row % 2 == 0 ? 8.0 : -8.0);
    const double z = -400.0 + 90.0 * row + uniform(0.0F, 30.0F);
    // 0.9 m is half the height of the 1.8 m capsule, so the feet touch the ground.
    city.walkers.push_back({{x, 0.9, z}, {x, 0.9, z + 40.0}, double(uniform(0.0F, 1.0F))});
  }
  for (int i = 0; i < 100; ++i) {  // on the lanes the traffic drives
    const int row = i / 8;
    const float x = float(road(1 + i % 8)) + 3.5F;
    // Rows of triggers follow the same x as the cars, so traffic drives through them. The boxes
    // stand on the ground and reach 4 m up.
    city.triggers.push_back({{x, 2.0F, -400.0F + 65.0F * float(row)}, {3.0F, 2.0F, 3.0F}});
  }
  for (int i = 0; i < 100; ++i) {  // on the pavements
    const int row = i / 8;
    const float x = float(road(1 + i % 8)) + (row % 2 == 0 ? 8.0F : -8.0F);
    city.triggers.push_back({{x, 2.0F, -430.0F + 70.0F * float(row)}, {2.0F, 2.0F, 2.0F}});
  }
  return city;
}

// Back and forth along the walk at 1.4 m/s.
glm::dvec3 walker_position(const Walker& w, double time) {
  const double length = glm::distance(w.from, w.to);
  // Distance along a full lap, out and back, so a phase of 0.5 is the far end. On a 40 m walk at
  // time 0, phase 0.25 gives s = 20 and t = 0.5, halfway out; phase 0.75 gives s = 60 and again t
  // = 0.5, on the way back. A walk of no length would make the modulus zero.
  const double s = std::fmod(w.phase * 2.0 * length + 1.4 * time, 2.0 * length);
  const double t = s < length ? s / length : 2.0 - s / length;
  return w.from + (w.to - w.from) * t;
}

// Holds 0.3 at the target speed, is fully open from 1.4 m/s below it and closed from 0.6 m/s above
// it. It does not brake.
float cruise_throttle(float speed, float target) { return std::clamp(0.3F + 0.5F * (target - speed), 0.0F, 1.0F); }

// --- Through the physics layer --------------------------------------------------

class LayerScene {
 public:
  // Builds the city in the physics layer. The order of vehicles_ and walkers_ matters later: the
  // truck goes in first, and walkers_ runs parallel to the city's list.
  explicit LayerScene(const City& city) : city_(city) {
    using namespace tr;
    // Pedestrians neither block the cars nor stop at the city's walls. The truck's chassis is
    // created without the traffic layer, so this pair does not cover it.
    world_.ignore_layer_collision(kPedestrianLayer, kTrafficLayer);
    world_.ignore_layer_collision(kPedestrianLayer, kBoundaryLayer);

    ColliderDesc ground;
    ground.shape = MeshShape{city.ground_vertices, city.ground_indices};
    (void)world_.add_static_collider(ground);
    auto add_box = [this](const Box& b, std::uint8_t layer, bool trigger) {
      ColliderDesc desc;
      desc.shape = BoxShape{b.half};
      desc.position = glm::dvec3(b.center);
      desc.layer = layer;
      desc.is_trigger = trigger;
      (void)world_.add_static_collider(desc);
    };
    for (const Box& b : city.buildings) {
      add_box(b, 0, false);
    }
    for (const Box& b : city.boundaries) {
      add_box(b, kBoundaryLayer, false);
    }
    for (const Box& b : city.triggers) {
      add_box(b, 0, true);
    }

    const VehicleDescription truck = VehicleDescription::truck();
    const VehicleDescription car = VehicleDescription::car();
    // Index 0 is the player's truck; step and report pick the higher cruising speed by that index.
    vehicles_.push_back(std::make_unique<VehicleModel>(
        world_, VehicleModel::create_chassis(world_, truck, city.player.start, city.player.heading), truck));
    for (const Car& c : city.traffic) {
      vehicles_.push_back(std::make_unique<VehicleModel>(
          world_, VehicleModel::create_chassis(world_, car, c.start, c.heading, kTrafficLayer), car));
    }
    for (const Walker& w : city.walkers) {
      BodyDesc desc;
      desc.type = BodyType::Kinematic;
      // The pose for time 0. The first step then moves the walker to its place at 0.02 s, an
      // ordinary step's distance.
      desc.position = walker_position(w, 0.0);
      walkers_.push_back(world_.create_body(desc));
      ColliderDesc capsule;
      capsule.shape = CapsuleShape{0.3F, 1.8F};
      capsule.layer = kPedestrianLayer;
      (void)world_.add_collider(walkers_.back(), capsule);
    }
  }

  // Throttles and walker targets are set before the world steps, so they act in this step. The
  // time is that of the step's end, which is why it uses i + 1.
  void step(int i) {
    const double time = (i + 1) * kStep;
    for (std::size_t v = 0; v < vehicles_.size(); ++v) {
      const float target = v == 0 ? kPlayerCruise : kCruise;
      vehicles_[v]->move(cruise_throttle(vehicles_[v]->forward_speed(), target), 0.0F, 0.0F, 0.0F);
    }
    for (std::size_t w = 0; w < walkers_.size(); ++w) {
      world_.move_kinematic(walkers_[w], walker_position(city_.walkers[w], time), glm::quat(1.0F, 0.0F, 0.0F, 0.0F));
    }
    world_.step(kStep);
    // Read after the step and only counted. The sum, warm-up included, goes into report as an
    // average, which shows that the triggers were really at work.
    events_ += world_.trigger_events().size();
    ++steps_;
  }

  // Counts vehicles above 80 % of their target: 11.2 m/s for the truck and 8.8 m/s for a car. A
  // low count means that the load was not the moving city intended. Needs at least one step before
  // it, as it divides by steps_.
  void report() const {
    int cruising = 0;
    for (std::size_t v = 0; v < vehicles_.size(); ++v) {
      cruising += vehicles_[v]->forward_speed() > 0.8F * (v == 0 ? kPlayerCruise : kCruise) ? 1 : 0;
    }
    std::printf("layer: %d of %zu vehicles cruising at the end, %.2f trigger events per step\n", cruising,
                vehicles_.size(), double(events_) / double(steps_));
  }

 private:
  const City& city_;
  // Declared before the vehicles that are built on it, so they are destroyed while the world still
  // exists.
  tr::PhysicsWorld world_;
  std::vector<std::unique_ptr<tr::VehicleModel>> vehicles_;
  std::vector<tr::BodyId> walkers_;
  std::uint64_t events_ = 0;
  std::uint64_t steps_ = 0;
};

#ifdef TR_BENCH_BARE_BULLET

// --- Bare Bullet ----------------------------------------------------------------

btVector3 bt(const glm::vec3& v) { return {btScalar(v.x), btScalar(v.y), btScalar(v.z)}; }
btVector3 bt(const glm::dvec3& v) { return {btScalar(v.x), btScalar(v.y), btScalar(v.z)}; }
// Bullet takes x, y, z, w, while glm's constructor takes w first; the parts are named here so that
// the orders cannot be mixed up.
btQuaternion bt(const glm::quat& q) { return {btScalar(q.x), btScalar(q.y), btScalar(q.z), btScalar(q.w)}; }

constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;

// The least a bare setup needs: wheel rays that skip trigger volumes and the car's own
// chassis.
class BareRaycaster final : public btVehicleRaycaster {
 public:
  explicit BareRaycaster(btDynamicsWorld& world) : world_(world) {}
  // Set after construction, before the first step. The wheel rays start within reach of the
  // vehicle's own box, so a ray that did not skip it could take it for the ground.
  const btCollisionObject* chassis = nullptr;

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
      Callback(const btVector3& a, const btVector3& b, const btCollisionObject* self)
          : ClosestRayResultCallback(a, b), self_(self) {}
      // Replaces Bullet's usual group and mask test: whatever is neither this chassis nor a
      // trigger can carry a wheel.
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self_ && (proxy->m_collisionFilterGroup & kTriggerGroup) == 0;
      }
      const btCollisionObject* self_;
    } callback(from, to, chassis);
    world_.rayTest(from, to, callback);
    if (!callback.hasHit()) {
      return nullptr;
    }
    result.m_hitPointInWorld = callback.m_hitPointWorld;
    result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
    result.m_distFraction = callback.m_closestHitFraction;
    // btRaycastVehicle only asks whether the pointer is null, so any non-null value says that the
    // ray hit.
    return this;
  }

 private:
  btDynamicsWorld& world_;
};

class BareScene {
 public:
  explicit BareScene(const City& city) : city_(city) {
    // Without this callback Bullet does not fill the ghosts' overlap lists, and the count in step
    // would stay at zero.
    broadphase_.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_pairs_);
    // Bounds are then refreshed for active objects only, so the hundreds of static ones cost
    // nothing here on each step.
    world_.setForceUpdateAllAabbs(false);
    world_.setGravity(btVector3(0, btScalar(-9.81), 0));

    for (const glm::vec3& v : city.ground_vertices) {
      vertices_.insert(vertices_.end(), {btScalar(v.x), btScalar(v.y), btScalar(v.z)});
    }
    indices_.assign(city.ground_indices.begin(), city.ground_indices.end());
    // Bullet reads the triangles through these pointers and does not copy them. vertices_ and
    // indices_ are therefore filled beforehand and must not change size while the mesh is in use.
    mesh_ = std::make_unique<btTriangleIndexVertexArray>(int(indices_.size() / 3), indices_.data(),
                                                         int(3 * sizeof(int)), int(city.ground_vertices.size()),
                                                         vertices_.data(), int(3 * sizeof(btScalar)));
    add_static(std::make_unique<btBvhTriangleMeshShape>(mesh_.get(), true), btTransform::getIdentity());
    for (const Box& b : city.buildings) {
      add_static(std::make_unique<btBoxShape>(bt(b.half)), btTransform(btQuaternion::getIdentity(), bt(b.center)));
    }
    for (const Box& b : city.boundaries) {
      add_static(std::make_unique<btBoxShape>(bt(b.half)), btTransform(btQuaternion::getIdentity(), bt(b.center)));
    }
    for (const Box& b : city.triggers) {
      auto shape = std::make_unique<btBoxShape>(bt(b.half));
      auto ghost = std::make_unique<btGhostObject>();
      ghost->setCollisionShape(shape.get());
      ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(b.center)));
      ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
      // Triggers pair with the default group, which holds the vehicles, and with the kinematic
      // walkers, but not with static objects.
      world_.addCollisionObject(ghost.get(), kTriggerGroup, btBroadphaseProxy::DefaultFilter | kKinematicGroup);
      // A sleeping object is skipped by the bounds update. The trigger never moves, so the bounds
      // it got when added remain right.
      ghost->forceActivationState(ISLAND_SLEEPING);
      ghosts_.push_back(ghost.get());
      shapes_.push_back(std::move(shape));
      objects_.push_back(std::move(ghost));
    }

    vehicles_.push_back(make_vehicle(tr::VehicleDescription::truck(), city.player));
    for (const Car& c : city.traffic) {
      vehicles_.push_back(make_vehicle(tr::VehicleDescription::car(), c));
    }
    for (const Walker& w : city.walkers) {
      // Mass 0, no motion state, and one capsule shared by all the walkers. With no motion state
      // the pose is written straight to the body, here and in step.
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &capsule_);
      info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), bt(walker_position(w, 0.0)));
      auto body = std::make_unique<btRigidBody>(info);
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      // Nothing but step moves a walker, so it must not fall asleep, or Bullet would stop
      // following its pose.
      body->setActivationState(DISABLE_DEACTIVATION);
      world_.addRigidBody(body.get(), kKinematicGroup, btBroadphaseProxy::DefaultFilter | kTriggerGroup);
      walkers_.push_back(std::move(body));
    }
  }

  // Takes everything out of the world while the objects are still alive, as the members owning
  // them are destroyed before world_. A vehicle's action goes before the body it drives.
  ~BareScene() {
    for (BareVehicle& v : vehicles_) {
      world_.removeAction(v.vehicle.get());
      world_.removeRigidBody(v.body.get());
    }
    for (auto& w : walkers_) {
      world_.removeRigidBody(w.get());
    }
    for (auto& o : objects_) {
      // objects_ holds both static bodies and ghosts. upcast gives null for a ghost, which leaves
      // the world by the general call.
      if (btRigidBody* body = btRigidBody::upcast(o.get())) {
        world_.removeRigidBody(body);
      } else {
        world_.removeCollisionObject(o.get());
      }
    }
  }
  BareScene(const BareScene&) = delete;
  BareScene& operator=(const BareScene&) = delete;

  void step(int i) {
    const double time = (i + 1) * kStep;
    for (std::size_t n = 0; n < vehicles_.size(); ++n) {
      BareVehicle& v = vehicles_[n];
      // Full throttle is 3 N per kg, or 3 m/s² without losses; at the target speed 0.3 of that
      // remains. The force is shared by the driven wheels, so 3600 N over two gives each 1800 N.
      const float force = cruise_throttle(speed(v), n == 0 ? kPlayerCruise : kCruise) * v.drive_force;
      for (int w = 0; w < v.vehicle->getNumWheels(); ++w) {
        v.vehicle->applyEngineForce(v.driven[std::size_t(w)] ? btScalar(force / float(v.driven_count)) : btScalar(0),
                                    w);
      }
    }
    for (std::size_t w = 0; w < walkers_.size(); ++w) {
      // Must come before the step, in which Bullet works out the walker's velocity from the change
      // of pose.
      walkers_[w]->setWorldTransform(
          btTransform(btQuaternion::getIdentity(), bt(walker_position(city_.walkers[w], time))));
    }
    // A substep limit of 0 means one step of exactly kStep, with no catching up by Bullet's own
    // clock.
    world_.stepSimulation(btScalar(kStep), 0);
    for (const btGhostObject* ghost : ghosts_) {
      // Adds up every overlap that exists in this step, so an object standing in a trigger counts
      // again each time. The layer counts events instead, and the two figures are not meant to
      // agree.
      overlaps_ += std::uint64_t(ghost->getNumOverlappingObjects());
    }
    ++steps_;
  }

  void report() const {
    int cruising = 0;
    for (std::size_t n = 0; n < vehicles_.size(); ++n) {
      cruising += speed(vehicles_[n]) > 0.8F * (n == 0 ? kPlayerCruise : kCruise) ? 1 : 0;
    }
    std::printf("bare:  %d of %zu vehicles cruising at the end, %.2f ghost overlaps per step (bounds only)\n", cruising,
                vehicles_.size(), double(overlaps_) / double(steps_));
  }

 private:
  // The parts point at each other, so their order matters: destruction runs from the vehicle back
  // to the box. They live on the heap, so moving the struct into the vector leaves those pointers
  // good.
  struct BareVehicle {
    std::unique_ptr<btBoxShape> box;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<BareRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<bool> driven;
    int driven_count = 0;
    float drive_force = 0.0F;
  };

  // Velocity along the chassis's own Z axis, its forward direction; negative when it rolls
  // backwards.
  static float speed(const BareVehicle& v) {
    return float(v.body->getLinearVelocity().dot(v.body->getWorldTransform().getBasis().getColumn(2)));
  }

  void add_static(std::unique_ptr<btCollisionShape> shape, const btTransform& at) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get());
    info.m_startWorldTransform = at;
    auto body = std::make_unique<btRigidBody>(info);
    // AllFilter has every bit set, so each XOR clears one: static objects meet neither one another
    // nor the triggers.
    world_.addRigidBody(body.get(), btBroadphaseProxy::StaticFilter,
                        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^ kTriggerGroup);
    shapes_.push_back(std::move(shape));
    objects_.push_back(std::move(body));
  }

  BareVehicle make_vehicle(const tr::VehicleDescription& d, const Car& at) {
    BareVehicle v;
    const float mass = float(d.mass);
    v.box = std::make_unique<btBoxShape>(bt(d.chassis_half_extents));
    v.compound = std::make_unique<btCompoundShape>(false, 1);
    // Bullet turns a body about its origin, so the box is shifted to put the centre of mass there.
    // With a mass centre at height 0.6 and a box centre at 1.0, the child sits at 0.4; the start
    // pose below adds the 0.6 back, and the box ends up 1.0 above the start.
    v.compound->addChildShape(btTransform(btQuaternion::getIdentity(), bt(d.chassis_center - d.center_of_mass)),
                              v.box.get());
    btVector3 inertia;
    v.compound->calculateLocalInertia(btScalar(d.mass), inertia);
    btRigidBody::btRigidBodyConstructionInfo info(btScalar(d.mass), nullptr, v.compound.get(), inertia);
    info.m_startWorldTransform = btTransform(bt(at.heading), bt(at.start + glm::dvec3(at.heading * d.center_of_mass)));
    v.body = std::make_unique<btRigidBody>(info);
    v.body->setActivationState(DISABLE_DEACTIVATION);
    world_.addRigidBody(v.body.get());
    v.raycaster = std::make_unique<BareRaycaster>(world_);
    v.raycaster->chassis = v.body.get();
    btRaycastVehicle::btVehicleTuning tuning;
    v.vehicle = std::make_unique<btRaycastVehicle>(tuning, v.body.get(), v.raycaster.get());
    // Axis numbers for right, up and forward: x, y and z.
    v.vehicle->setCoordinateSystem(0, 1, 2);
    for (const tr::WheelDescription& w : d.wheels) {
      btWheelInfo& wheel =
          v.vehicle->addWheel(bt(w.position - d.center_of_mass), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                              btScalar(w.suspension_rest_length), btScalar(w.radius), tuning, w.steered);
      // Bullet multiplies the spring and damping result by the chassis mass, so these three are
      // divided by it here. The maximum force below is a plain force and is not.
      wheel.m_suspensionStiffness = btScalar(w.stiffness / mass);
      wheel.m_wheelsDampingCompression = btScalar(w.damping_compression / mass);
      wheel.m_wheelsDampingRelaxation = btScalar(w.damping_relaxation / mass);
      wheel.m_maxSuspensionForce = btScalar(w.max_suspension_force);
      wheel.m_maxSuspensionTravelCm = btScalar(w.suspension_travel * 100.0F);
      wheel.m_frictionSlip = btScalar(w.friction);
      wheel.m_rollInfluence = btScalar(d.roll_influence);
      // One entry per wheel in the order they are added, so step can look it up by Bullet's wheel
      // index.
      v.driven.push_back(w.driven);
      v.driven_count += w.driven ? 1 : 0;
    }
    // A flat drive force, about what the layer's engine gives at cruising speed.
    v.drive_force = mass * 3.0F;
    // From here the world updates the vehicle in every step: wheel rays, springs and tyre forces.
    world_.addAction(v.vehicle.get());
    return v;
  }

  const City& city_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  btGhostPairCallback ghost_pairs_;
  std::vector<btScalar> vertices_;
  std::vector<int> indices_;
  std::unique_ptr<btTriangleIndexVertexArray> mesh_;
  // Bullet's capsule height leaves out the round ends: 1.2 + 2 x 0.3 gives the 1.8 m the layer's
  // capsule has.
  btCapsuleShape capsule_{btScalar(0.3), btScalar(1.2)};
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<btGhostObject*> ghosts_;
  std::vector<BareVehicle> vehicles_;
  std::vector<std::unique_ptr<btRigidBody>> walkers_;
  std::uint64_t overlaps_ = 0;
  std::uint64_t steps_ = 0;
};

#endif

using tr::bench::percentiles;
using tr::bench::Percentiles;

// Times the whole of a scene's step, including its throttles and walker moves, in the same way for
// both worlds.
template <class Scene>
double timed_step(Scene& scene, int i) {
  const auto start = Clock::now();
  scene.step(i);
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

}  // namespace

// Both worlds step in alternation, so that whatever else the machine is doing falls
// on both alike.
int main() try {
  const City city = make_city(20261223U);
  std::printf("city: %zu buildings, %zu triggers, 1 truck, %zu cars, %zu pedestrians, %zu ground triangles\n",
              city.buildings.size(), city.triggers.size(), city.traffic.size(), city.walkers.size(),
              city.ground_indices.size() / 3);
  LayerScene layer_scene(city);
  std::vector<double> layer_micros;
#ifdef TR_BENCH_BARE_BULLET
  BareScene bare_scene(city);
  std::vector<double> bare_micros;
#endif
  for (int i = 0; i < kWarmupSteps + kMeasuredSteps; ++i) {
    // The same step number goes to both scenes, so walkers and speed targets stay in time with
    // each other.
    const double layer_time = timed_step(layer_scene, i);
#ifdef TR_BENCH_BARE_BULLET
    const double bare_time = timed_step(bare_scene, i);
#endif
    if (i >= kWarmupSteps) {
      layer_micros.push_back(layer_time);
#ifdef TR_BENCH_BARE_BULLET
      bare_micros.push_back(bare_time);
#endif
    }
  }
  const Percentiles layer = percentiles(layer_micros);
  layer_scene.report();
  std::printf("layer: p50 %.1f us, p99 %.1f us per step\n", layer.p50, layer.p99);
#ifdef TR_BENCH_BARE_BULLET
  const Percentiles bare = percentiles(bare_micros);
  bare_scene.report();
  std::printf("bare:  p50 %.1f us, p99 %.1f us per step\n", bare.p50, bare.p99);
  std::printf("ratio layer/bare: p50 %.2fx, p99 %.2fx (targets: p99 under 2000 us, ratio at most 1.3x)\n",
              layer.p50 / bare.p50, layer.p99 / bare.p99);
#else
  std::printf("bare-world comparison not built: link PkgConfig::BULLET into this benchmark\n");
#endif
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "physics benchmark failed: %s\n", e.what());
  return 1;
}
