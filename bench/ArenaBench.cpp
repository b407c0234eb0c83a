// Cost of one physics step with a destruction arena in full motion: the largest arena
// of the side-mission table (content/missions/side_missions.json) on its lot, every
// crate, barrel, cone and fence board a dynamic body kept awake, and the 8 t truck
// driven back and forth through the stacks at 12 m/s, through the runtime's physics
// components and in a bare Bullet world holding the same bodies, stepped directly.
//
// Prints p50 / p99 microseconds of the physics service's step (following the objects,
// the world's step, writing poses back, delivering contacts) and of the bare world's
// step, and their ratio. Targets: p99 under 2 ms, the ratio at most 1.3x. Numbers are
// reported, not asserted.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/Percentiles.h"
#include "bench/StepStopwatch.h"
#include "missions/SideMissions.h"
#include "platform/core/MemoryStore.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextFile.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/VehicleModel.h"
#include "platform/vehicle/VehicleController.h"

#if __has_include(<btBulletDynamicsCommon.h>)
// Set only when the compiler finds Bullet's own header. It gates BareArena and its half of main,
// so a build without Bullet still times the component side and prints a notice in place of the
// ratio.
#define TR_BENCH_BARE_BULLET 1
#include <btBulletDynamicsCommon.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
using tr::Vec3;

constexpr double kStep = 0.02;
constexpr int kWarmupSteps = 50;
// At 0.02 s a step this is 30 s of driving after 1 s of warm-up. The p99 is then index 1485 of the
// 1500 sorted samples, with 14 above it.
constexpr int kMeasuredSteps = 1500;
constexpr float kTruckSpeed = 12.0F;  // m/s
constexpr float kTruckMass = 8000.0F;

// The truck's run: along the arena's axis from its start towards the far side and back.
struct Run {
  Vec3 start;
  Vec3 end;
  // The velocity for step i: a leg of the run each way in turn.
  [[nodiscard]] Vec3 velocity(int i) const {
    // Seconds one leg takes: a 60 m run lasts 5 s, so about 250 steps go out and the next 250 come
    // back. The two ends must be apart, or neither this division nor the normalising below works.
    const float leg = glm::distance(start, end) / kTruckSpeed;
    // Legs are counted by time alone, not by where the truck is. Debris that holds it up does not
    // delay the turn, and the same step number gives both worlds the same velocity.
    const int legs = static_cast<int>(std::floor(static_cast<float>(i) * float(kStep) / leg));
    const Vec3 along = glm::normalize(end - start);
    return (legs % 2 == 0 ? along : -along) * kTruckSpeed;
  }
};

// Places each destruction mission in the city and keeps the arena with the most bodies, the
// earlier one on a tie. Unreadable or unusable content throws, which main turns into a message and
// exit code 1.
tr::Arena largest_arena() {
  const std::filesystem::path content = TR_CONTENT_DIR;
  const auto city_text = tr::read_text_file(content / "cities" / "eastfield.json");
  const auto table_text = tr::read_text_file(content / "missions" / "side_missions.json");
  if (!city_text || !table_text) {
    throw std::runtime_error("cannot read the city or the side-mission table under " + content.string());
  }
  const tr::CityLayoutResult city = tr::parse_city_layout(*city_text, "eastfield.json");
  const tr::SideMissionTableResult table = tr::parse_side_missions(*table_text, "side_missions.json");
  if (!city.layout || !table.table || table.table->destruction.empty()) {
    throw std::runtime_error("the city or the side-mission table is unusable: " + city.error + table.error);
  }
  tr::Arena best;
  for (const auto& mission : table.table->destruction) {
    tr::Arena arena = tr::place_arena(*city.layout, mission);
    if (arena.bodies.size() > best.bodies.size()) {
      best = std::move(arena);
    }
  }
  return best;
}

tr::Quat yaw_rotation(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0.0F, 1.0F, 0.0F)); }

class ComponentArena {
 public:
  ComponentArena(const tr::Arena& arena, const Run& run) : runtime_(options()), run_(run) {
    using namespace tr;
    // The stopwatches stand on either side of the physics system, and step subtracts the two times
    // they leave. A system added between them would be counted as physics.
    runtime_.add_system(std::make_shared<tr::bench::StepStopwatch>(before_));
    runtime_.add_system(std::make_shared<PhysicsSystem>());
    runtime_.add_system(std::make_shared<tr::bench::StepStopwatch>(after_));
    Scene& scene = *runtime_.active_scene();
    SceneObject& lot = scene.create_object("Lot");
    // A slab 1 m thick centred 0.5 m down, which puts its top at the height of the arena's centre.
    lot.set_position(arena.centre - Vec3(0.0F, 0.5F, 0.0F));
    lot.add_component<BoxCollider>().size = Vec3(80.0F, 1.0F, 80.0F);
    for (const ArenaBody& b : arena.bodies) {
      SceneObject& o = scene.create_object("Debris");
      o.set_position(b.centre);
      o.set_rotation(yaw_rotation(b.yaw));
      // The scale carries the size and the collider stays a unit cube; the bare world gives Bullet
      // half of the same size.
      o.set_local_scale(b.size);
      auto& body = o.add_component<RigidBody>();
      body.mass = b.mass;
      body.friction = 0.7F;
      body.angular_drag = 0.1F;
      o.add_component<BoxCollider>().size = Vec3(1.0F);
      debris_.push_back(&body);
    }
    const VehicleDescription truck = description_for(VehicleKind::Truck);
    SceneObject& t = scene.create_object("Truck");
    t.set_tag("Player");
    t.set_position(run.start + Vec3(0.0F, truck.chassis_half_extents.y + 0.05F, 0.0F));
    t.set_rotation(yaw_rotation(arena.start_yaw));
    truck_ = &t.add_component<RigidBody>();
    truck_->mass = kTruckMass;
    t.add_component<BoxCollider>().size = truck.chassis_half_extents * 2.0F;
    // One frame runs before sleeping is switched off, because that goes through the body's world,
    // which may still be null for a component just added.
    runtime_.advance(kStep);
    for (RigidBody* body : debris_) {
      if (body->world() != nullptr) {
        body->world()->set_sleep_allowed(body->id(), false);
      }
    }
  }

  // One frame of exactly one physics step; the service's step in µs.
  double step(int i) {
    const Vec3 v = run_.velocity(i);
    // Only the horizontal velocity is forced. The vertical part is kept, so gravity and contacts
    // still act on it, while speed lost to a crate is restored on the next step.
    truck_->set_velocity(Vec3(v.x, truck_->velocity().y, v.z));
    runtime_.advance(kStep);
    return std::chrono::duration<double, std::micro>(after_ - before_).count();
  }

  void report() const {
    int moving = 0;
    for (const tr::RigidBody* body : debris_) {
      moving += glm::length(body->velocity()) > 0.2F ? 1 : 0;
    }
    std::printf("components: %zu debris bodies, %d moving at the end\n", debris_.size(), moving);
  }

 private:
  static tr::RuntimeOptions options() {
    tr::RuntimeOptions o;
    o.store = &store_;
    return o;
  }
  // Static because options() runs while runtime_ is being initialised, and the runtime keeps a
  // pointer to the store. The store therefore exists first and outlives the runtime.
  static inline tr::MemoryStore store_;
  tr::Runtime runtime_;
  Run run_;
  Clock::time_point before_;
  Clock::time_point after_;
  std::vector<tr::RigidBody*> debris_;
  tr::RigidBody* truck_ = nullptr;
};

#ifdef TR_BENCH_BARE_BULLET

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }

class BareArena {
 public:
  BareArena(const tr::Arena& arena, const Run& run) : run_(run) {
    world_.setGravity(btVector3(0, btScalar(-9.81), 0));
    // Mass 0 makes the lot a static body in Bullet. The half extents give the same 80 x 1 x 80 m
    // slab as the component arena's.
    add(Vec3(40.0F, 0.5F, 40.0F), arena.centre - Vec3(0.0F, 0.5F, 0.0F), 0.0F, 0.0F, 0.6F);
    for (const tr::ArenaBody& b : arena.bodies) {
      btRigidBody* body = add(b.size * 0.5F, b.centre, b.yaw, b.mass, 0.7F);
      body->setDamping(0, btScalar(0.1));
      body->setActivationState(DISABLE_DEACTIVATION);
    }
    const tr::VehicleDescription d = tr::description_for(tr::VehicleKind::Truck);
    truck_ = add(d.chassis_half_extents, run.start + Vec3(0.0F, d.chassis_half_extents.y + 0.05F, 0.0F),
                 arena.start_yaw, kTruckMass, 0.6F);
    truck_->setActivationState(DISABLE_DEACTIVATION);
    // With 0 as the substep limit Bullet takes one step of exactly the given length, without its
    // internal clock. This first one matches the frame ComponentArena runs while it is built.
    world_.stepSimulation(btScalar(kStep), 0);
  }
  BareArena(const BareArena&) = delete;
  BareArena& operator=(const BareArena&) = delete;
  // bodies_ is destroyed before world_, as it is declared later, so the world must let go of each
  // body first or it would be left with dangling pointers.
  ~BareArena() {
    for (auto& body : bodies_) {
      world_.removeRigidBody(body.get());
    }
  }

  double step(int i) {
    const auto start = Clock::now();
    const Vec3 v = run_.velocity(i);
    truck_->setLinearVelocity(btVector3(v.x, truck_->getLinearVelocity().y(), v.z));
    world_.stepSimulation(btScalar(kStep), 0);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }

 private:
  // Takes half extents and a yaw in degrees. The returned pointer is owned by bodies_ and stays
  // good as the vectors grow, since only the owning pointers move.
  btRigidBody* add(const Vec3& half, const Vec3& at, float yaw, float mass, float friction) {
    auto shape = std::make_unique<btBoxShape>(bt(half));
    btVector3 inertia(0, 0, 0);
    // A static body keeps zero inertia; a dynamic one needs it computed from its box, or contacts
    // could not turn it.
    if (mass > 0.0F) {
      shape->calculateLocalInertia(btScalar(mass), inertia);
    }
    const btTransform pose(btQuaternion(btVector3(0, 1, 0), btScalar(glm::radians(yaw))), bt(at));
    auto state = std::make_unique<btDefaultMotionState>(pose);
    btRigidBody::btRigidBodyConstructionInfo info(btScalar(mass), state.get(), shape.get(), inertia);
    info.m_friction = btScalar(friction);
    auto body = std::make_unique<btRigidBody>(info);
    world_.addRigidBody(body.get());
    btRigidBody* raw = body.get();
    shapes_.push_back(std::move(shape));
    states_.push_back(std::move(state));
    bodies_.push_back(std::move(body));
    return raw;
  }

  Run run_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  // Declared after the four parts it points to, so it is built after them and destroyed before
  // them.
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btMotionState>> states_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  btRigidBody* truck_ = nullptr;
};

#endif

using tr::bench::percentiles;
using tr::bench::Percentiles;

}  // namespace

// Both worlds step in alternation, so that whatever else the machine is doing falls
// on both alike.
int main() try {
  const tr::Arena arena = largest_arena();
  // From the vehicle's start through the lot's centre to 6 m short of the far side.
  const Vec3 across = arena.centre - arena.start;
  // The height is dropped from the direction, so the run's end lies level with the arena's centre.
  // With a half_inner of 30 m it is 24 m beyond the centre.
  const Run run{arena.start, arena.centre + glm::normalize(Vec3(across.x, 0.0F, across.z)) * (arena.half_inner - 6.0F)};
  std::printf("arena: %zu dynamic bodies, the truck at %.0f km/h over a %.0f m run\n", arena.bodies.size(),
              double(kTruckSpeed) * 3.6, double(glm::distance(run.start, run.end)));
  ComponentArena layer(arena, run);
  std::vector<double> layer_micros;
#ifdef TR_BENCH_BARE_BULLET
  BareArena bare(arena, run);
  std::vector<double> bare_micros;
#endif
  for (int i = 0; i < kWarmupSteps + kMeasuredSteps; ++i) {
    const double layer_time = layer.step(i);
#ifdef TR_BENCH_BARE_BULLET
    const double bare_time = bare.step(i);
#endif
    // Warm-up steps run in full but are not recorded. The step number carries on through them, so
    // the truck's run is not restarted when measuring begins.
    if (i >= kWarmupSteps) {
      layer_micros.push_back(layer_time);
#ifdef TR_BENCH_BARE_BULLET
      bare_micros.push_back(bare_time);
#endif
    }
  }
  layer.report();
  const Percentiles l = percentiles(layer_micros);
  std::printf("layer: p50 %.1f us, p99 %.1f us per step\n", l.p50, l.p99);
#ifdef TR_BENCH_BARE_BULLET
  const Percentiles b = percentiles(bare_micros);
  std::printf("bare:  p50 %.1f us, p99 %.1f us per step\n", b.p50, b.p99);
  std::printf("ratio layer/bare: p50 %.2fx, p99 %.2fx (targets: p99 under 2000 us, ratio at most 1.3x)\n",
              l.p50 / b.p50, l.p99 / b.p99);
#else
  std::printf("bare-world comparison not built: link PkgConfig::BULLET into this benchmark\n");
#endif
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "arena benchmark failed: %s\n", e.what());
  return 1;
}
