/*
 * Finds a tuning's driving figures by driving it in a small physics world of its own. Each block
 * of measure_vehicle builds a fresh TestRoad, so no speed, heading or spring travel carries over
 * from one measurement to the next. Within a block, until drives up to a condition and counts the
 * steps, hold supplies the pedal input that keeps a speed, and seconds turns step counts into
 * time.
 */
#include "world/VehicleFigures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/physics/PhysicsWorld.h"

namespace tr {

namespace {

constexpr double kStep = 0.02;
constexpr int kStepsPerSecond = 50;
constexpr float kKmh = 1.0F / 3.6F;
constexpr float kGravity = 9.81F;

// A vehicle alone on a road 10 km across.
class TestRoad {
 public:
  explicit TestRoad(const VehicleDescription& tuning) {
    MeshShape mesh;
    constexpr float h = 5000.0F;
    mesh.vertices = {{-h, 0.0F, -h}, {h, 0.0F, -h}, {h, 0.0F, h}, {-h, 0.0F, h}};
    // Both triangles are wound so that their normals point up, towards the vehicle.
    mesh.indices = {0, 2, 1, 0, 3, 2};
    ColliderDesc ground;
    ground.shape = mesh;
    ground.material.friction = 0.9F;
    ground_ = world_.add_static_collider(ground);
    chassis_ = VehicleModel::create_chassis(world_, tuning, glm::dvec3(0.0, 0.3, 0.0), glm::quat(1.0F, 0, 0, 0));
    vehicle_ = std::make_unique<VehicleModel>(world_, chassis_, tuning);
    step({}, kStepsPerSecond * 2);  // settle on the springs
  }

  void step(const VehicleInput& input, int steps = 1) {
    vehicle_->set_input(input);
    // The input is set once and stays in force for all the steps of this call.
    for (int i = 0; i < steps; ++i) {
      world_.step(kStep);
    }
  }
  // Steps with `input` until `done` holds; the steps taken, or -1 after `max_steps`.
  int until(const VehicleInput& input, const std::function<bool()>& done, int max_steps) {
    // The condition is called exactly once before each step, so one that already holds returns 0.
    // The 0-40 count in measure_vehicle relies on this.
    for (int i = 0; i < max_steps; ++i) {
      if (done()) {
        return i;
      }
      step(input);
    }
    return -1;
  }
  [[nodiscard]] float speed() const { return vehicle_->forward_speed(); }
  [[nodiscard]] float yaw_rate() const { return std::abs(world_.angular_velocity(chassis_).y); }
  [[nodiscard]] glm::dvec3 position() const { return world_.pose(chassis_).position; }
  // The y of the turned up vector is the cosine of the tilt, so 0.8 allows a lean of about 37
  // degrees.
  [[nodiscard]] bool upright() const { return (world_.pose(chassis_).rotation * glm::vec3(0.0F, 1.0F, 0.0F)).y > 0.8F; }
  // Throttle (or brake) that holds `target` m/s.
  [[nodiscard]] VehicleInput hold(float target, float steer) const {
    const float error = target - speed();
    VehicleInput in;
    in.steer = steer;
    if (error >= 0.0F) {
      // Proportional control: the throttle is full from 1.25 m/s below the target, and the brake
      // below is full from 2.5 m/s above it.
      in.throttle = std::clamp(error * 0.8F, 0.0F, 1.0F);
    } else {
      in.brake = std::clamp(-error * 0.4F, 0.0F, 1.0F);
    }
    return in;
  }

 private:
  PhysicsWorld world_;
  ColliderId ground_;
  BodyId chassis_;
  // Declared after world_, so it is destroyed first, while the world it was built on still exists.
  std::unique_ptr<VehicleModel> vehicle_;
};

constexpr VehicleInput kFullThrottle{1.0F, 0.0F, 0.0F, 0.0F};

// 425 steps give 8.5 s. A speed that was not reached (-1) counts as 120 s, the length of the
// acceleration run's limit.
float seconds(int steps) { return steps < 0 ? 120.0F : static_cast<float>(steps) / kStepsPerSecond; }

}  // namespace

DrivingFigures measure_vehicle(const VehicleDescription& tuning) {
  DrivingFigures out;
  {
    TestRoad road(tuning);
    float fastest = 0.0F;
    for (int i = 0; i < kStepsPerSecond * 60; ++i) {
      road.step(kFullThrottle);
      fastest = std::max(fastest, road.speed());
    }
    // kKmh is the m/s in one km/h, so dividing converts back: 25 m/s becomes 90 km/h.
    out.bars.top_speed_kmh = fastest / kKmh;
  }
  {
    TestRoad road(tuning);
    int forty = -1;
    const int sixty = road.until(
        kFullThrottle,
        [&, n = 0]() mutable {
          // n equals the steps taken so far, so the first call at 40 km/h or more notes the step
          // count; later calls leave it alone.
          if (forty < 0 && road.speed() >= 40.0F * kKmh) {
            forty = n;
          }
          ++n;
          return road.speed() >= 60.0F * kKmh;
        },
        kStepsPerSecond * 120);
    out.zero_to_forty_s = seconds(forty);
    out.bars.zero_to_sixty_s = seconds(sixty);
    // Braking carries on from the acceleration run on the same road, and the distance is the
    // straight line between the two positions.
    const glm::dvec3 from = road.position();
    road.until(
        {0.0F, 1.0F, 0.0F, 0.0F}, [&] { return road.speed() < 0.05F; }, kStepsPerSecond * 30);
    out.braking_sixty_m = static_cast<float>(glm::length(road.position() - from));
  }
  {
    TestRoad road(tuning);
    const float target = 30.0F * kKmh;
    // The first lambda is called on the spot, so the whole run gets one fixed input: from rest the
    // error is about 8.3 m/s, which clamps to full throttle.
    road.until([&] { return road.hold(target, 0.0F); }(), [&] { return road.speed() >= target; }, kStepsPerSecond * 60);
    for (int i = 0; i < kStepsPerSecond * 6; ++i) {
      road.step(road.hold(target, 1.0F));
    }
    float radius = 0.0F;
    constexpr int kSamples = kStepsPerSecond * 2;
    for (int i = 0; i < kSamples; ++i) {
      road.step(road.hold(target, 1.0F));
      // Radius is speed over yaw rate: 8 m/s at 0.8 rad/s is 10 m. The floor on the yaw rate
      // avoids dividing by zero when the vehicle hardly turns.
      radius += road.speed() / std::max(road.yaw_rate(), 1.0e-3F);
    }
    out.bars.turning_radius_m = radius / kSamples;
  }
  {
    TestRoad road(tuning);
    float target = 20.0F * kKmh;
    road.until(
        kFullThrottle, [&] { return road.speed() >= target; }, kStepsPerSecond * 60);
    constexpr int kWindow = kStepsPerSecond / 2;
    float window[kWindow] = {};
    float sum = 0.0F;
    float best = 0.0F;
    for (int i = 0; i < kStepsPerSecond * 60; ++i) {
      // Adds 0.02 km/h a step, so the target climbs from 20 to 80 km/h over the 60 s.
      target += 1.0F * kKmh / kStepsPerSecond;
      road.step(road.hold(target, 1.0F));
      if (!road.upright()) {
        break;  // tipped: what it held before is its grip
      }
      const float lateral = road.speed() * road.yaw_rate();
      // A running sum over a ring of 25 samples: the new value replaces the one from half a second
      // ago, so no step has to add up the whole window.
      sum += lateral - window[i % kWindow];
      window[i % kWindow] = lateral;
      // Averages count only once the ring is full; before that its starting zeros would still be
      // part of them.
      if (i >= kWindow) {
        best = std::max(best, sum / kWindow);
      }
    }
    out.bars.lateral_grip_g = best / kGravity;
  }
  return out;
}

}  // namespace tr
