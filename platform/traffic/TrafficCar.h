#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"
#include "platform/render/Light.h"
#include "platform/vehicle/VehicleRig.h"

namespace tr {

class RigidBody;
class TrafficWaypoint;

// A traffic car: a car-sized raycast vehicle on its object's RigidBody (the template
// puts it on layer 9 with the tag "Traffic"), driven along the traffic waypoints.
//
// The autopilot follows the lane from waypoint to waypoint, choosing among the next
// points at a fork at random from a generator seeded with `seed`. It keeps to the
// waypoints' speed limits (and max_speed), slows for corners, slows and stops behind a
// car, the player or a pedestrian ahead of it (line casts), waits in front of a
// junction another car holds (for 20 s at most: a holder that has not come through by
// then is stuck), and stops at the end of a lane that leads nowhere: it never leaves
// the road on its own.
//
// move() drives the car from outside (CarControl drives one from the virtual axes);
// while something calls move() every step the autopilot stands aside.
class TrafficCar final : public ComponentOf<TrafficCar> {
 public:
  static void describe(Describe<TrafficCar>& d);

  struct MoveInput {
    float acceleration = 0.0F;
    float foot_brake = 0.0F;
    float handbrake = 0.0F;
    float steering = 0.0F;
  };

  // The car's pedals and wheel for the coming steps:
  //   acceleration 0..1 drives forward (values below 0 count as 0);
  //   foot_brake  -1..0: its size brakes, and reverses once the car has stopped
  //               (values above 0 count as 0), so one signed pedal value can be passed
  //               as both acceleration and foot brake;
  //   handbrake   0..1 on the rear wheels;
  //   steering    -1..1, positive to the right.
  void move(float acceleration, float foot_brake, float handbrake, float steering);
  // What the car was last told, by move() or by its autopilot.
  [[nodiscard]] const MoveInput& last_move() const { return last_move_; }

  // Signed speed along the car's forward axis, m/s.
  [[nodiscard]] float forward_speed() const;
  [[nodiscard]] VehicleModel* model() const { return rig_.current(); }
  // The waypoint driven towards and the one passed last (null before the first).
  [[nodiscard]] TrafficWaypoint* target() const { return target_.get(); }
  [[nodiscard]] TrafficWaypoint* previous() const { return previous_.get(); }
  // The junction the car holds, or TrafficNetwork::kNoJunction.
  [[nodiscard]] int held_junction() const { return held_junction_; }

  void on_start() override;
  void on_disabled() override;
  void on_physics_step() override;
  void on_frame() override;

  // The waypoint to drive to first; empty: the nearest one ahead of the car.
  Ref<SceneObject> start_waypoint;
  // Seeds the choice at forks; 0 takes a seed from where the car starts.
  std::int32_t seed = 0;
  float max_speed = 60.0F;  // km/h
  bool autopilot = true;
  // Wheel objects, front left, front right, rear left, rear right.
  std::vector<Ref<SceneObject>> wheels;
  Ref<AudioSource> engine_sound;
  // The car's head lamps. Every traffic car has them lit while head_lights_on is set
  // (the city's night), cars that join later included; by day they are off.
  std::vector<Ref<Light>> head_lights;
  static bool head_lights_on;

 private:
  void apply(float acceleration, float foot_brake, float handbrake, float steering);
  void drive(VehicleModel& model, RigidBody& body);
  void acquire();
  void advance();
  [[nodiscard]] TrafficWaypoint* choose_after(const TrafficWaypoint* from);
  void stop_and_hold();

  VehicleRig rig_{VehicleDescription::car()};
  MoveInput last_move_;
  std::uint64_t external_step_ = 0;
  bool external_ = false;
  std::mt19937 rng_;
  Ref<TrafficWaypoint> target_;
  Ref<TrafficWaypoint> previous_;
  Ref<TrafficWaypoint> after_;
  Vec3 segment_start_{0.0F};
  int held_junction_ = -1;
  int junction_wait_ = 0;  // steps spent waiting for the junction ahead
  std::uint64_t junction_generation_ = 0;
  std::optional<bool> lights_applied_;
};

}  // namespace tr
