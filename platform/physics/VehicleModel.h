#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsTypes.h"

namespace tr {

class PhysicsWorld;

// Driver controls, each step. The game feeds "Vertical" to throttle, "Jump" to
// handbrake and "Horizontal" to steer.
struct VehicleInput {
  // -1..1. Forward throttle when positive. Negative brakes while the vehicle rolls
  // forward, then drives it backward once it has (nearly) stopped; positive does the
  // mirror image while reversing.
  float throttle = 0.0F;
  float brake = 0.0F;      // 0..1, foot brake on every wheel
  float handbrake = 0.0F;  // 0..1, rear (handbrake) wheels only
  float steer = 0.0F;      // -1..1, positive turns right (towards +X)
};

struct WheelDescription {
  // Top of the suspension (where the spring meets the chassis), in chassis-body
  // space; the wheel hangs straight down from it.
  glm::vec3 position{0.0F};
  float radius = 0.5F;
  float suspension_rest_length = 0.35F;
  float suspension_travel = 0.25F;         // m, either way from rest
  float stiffness = 200000.0F;             // N/m
  float damping_compression = 12000.0F;    // N·s/m
  float damping_relaxation = 20000.0F;     // N·s/m
  float max_suspension_force = 100000.0F;  // N
  float friction = 1.1F;                   // tyre grip, as a friction coefficient
  bool steered = false;
  bool driven = false;
  bool handbrake = false;
};

// Engine with a simple automatic gearbox: torque limited by `max_torque` and by
// `max_power`, fading out just before the redline; gears shift up and down at
// fixed engine speeds. A governor eases the drive off near `top_speed`.
struct EngineDescription {
  float idle_rpm = 600.0F;
  float redline_rpm = 2500.0F;
  float max_torque = 1100.0F;   // N·m
  float max_power = 210000.0F;  // W
  std::vector<float> gear_ratios{5.5F, 3.5F, 2.3F, 1.5F, 1.0F};
  float reverse_ratio = 5.5F;
  float final_drive = 4.3F;
  float efficiency = 0.85F;
  float upshift_rpm = 2000.0F;
  float downshift_rpm = 1100.0F;
  float top_speed = 28.6F;         // m/s
  float reverse_top_speed = 4.5F;  // m/s
};

struct VehicleDescription {
  // Chassis body made by create_chassis: one box, and a centre of mass set apart
  // from it (low, for stability). Body space has its origin on the ground below the
  // middle of the vehicle, +Z forward.
  double mass = 8000.0;
  glm::vec3 chassis_half_extents{1.25F, 1.3F, 4.2F};
  glm::vec3 chassis_center{0.0F, 1.9F, 0.3F};
  glm::vec3 center_of_mass{0.0F, 0.9F, 0.3F};

  std::vector<WheelDescription> wheels;
  EngineDescription engine;

  float max_brake_force = 56000.0F;        // N, all wheels together
  float handbrake_force = 30000.0F;        // N, per handbrake wheel
  float standstill_hold_force = 20000.0F;  // N, all wheels, held with no input at rest
  float max_steer_angle = 0.61F;           // rad, at rest
  float high_speed_steer_angle = 0.14F;    // rad, at and above steer_reference_speed
  float steer_reference_speed = 25.0F;     // m/s
  float steer_rate = 1.5F;                 // rad/s the front wheels turn at
  // rad/s the front wheels turn back towards straight ahead at when the wheel is let
  // go (or turned the other way), as a steering box's castor returns them.
  float steer_return_rate = 3.5F;
  float anti_roll_stiffness = 120000.0F;  // N/m, per axle
  // 0 applies tyre side forces at the centre of mass height (no roll from them),
  // 1 at the ground (full roll).
  float roll_influence = 0.2F;
  float downforce = 3.0F;  // N per (m/s)^2
  float drag_area = 5.0F;  // m^2, drag coefficient times frontal area
  float rolling_resistance = 0.008F;
  // Drag of the closed-throttle engine at the redline, N·m at the crank, falling in
  // proportion to engine speed; with the throttle released it slows the vehicle
  // through the gearbox until the clutch opens near idle.
  float engine_brake_torque = 480.0F;
  // Layers the wheels can stand on, further limited to those the chassis collides
  // with.
  std::uint32_t wheel_layer_mask = kAllLayers;

  // About 8 t; ~100 km/h top speed, 0-40 km/h in under 5 s, 60-0 km/h within 30 m;
  // let go at 30 km/h on the flat it coasts down to about 15 km/h in 5 s.
  [[nodiscard]] static VehicleDescription truck();
  // About 1.2 t; reaches 120 km/h.
  [[nodiscard]] static VehicleDescription car();
};

struct WheelPose {
  glm::dvec3 position{0.0};  // wheel centre
  // Chassis rotation, then steering about the chassis up axis, then the wheel's
  // spin about its axle (+X).
  glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
  bool in_contact = false;
};

// A raycast vehicle on a chassis body of a PhysicsWorld: suspension rays, tyre
// friction, engine and gearbox, brakes, handbrake, speed-sensitive steering,
// anti-roll and downforce. It runs inside the world's step; inputs set between steps
// apply to the next one.
//
// Wheel rays ignore triggers and the chassis' own colliders. At rest with no input
// the brakes hold the vehicle so it does not creep. The chassis never sleeps while a
// model is on it. If the chassis body (or the world) is destroyed first, the model
// detaches and its queries return rest values.
class VehicleModel {
 public:
  VehicleModel(PhysicsWorld& world, BodyId chassis, const VehicleDescription& description);
  ~VehicleModel();
  VehicleModel(const VehicleModel&) = delete;
  VehicleModel& operator=(const VehicleModel&) = delete;
  VehicleModel(VehicleModel&&) = delete;
  VehicleModel& operator=(VehicleModel&&) = delete;

  // A dynamic body shaped as `description` says (box collider, centre of mass).
  [[nodiscard]] static BodyId create_chassis(PhysicsWorld& world, const VehicleDescription& description,
                                             const glm::dvec3& position, const glm::quat& rotation,
                                             std::uint8_t layer = 0, std::uint64_t user_tag = 0);

  // Values are clamped to their ranges; non-finite ones count as 0.
  void set_input(const VehicleInput& input);
  // Traffic-car style control: `acceleration` 0..1 forward (negative values act as
  // the foot brake), `foot_brake` 0..1 brakes and then reverses once stopped (its sign
  // is ignored), `handbrake` 0..1, `steering` -1..1.
  void move(float acceleration, float foot_brake, float handbrake, float steering);
  [[nodiscard]] const VehicleInput& input() const;

  [[nodiscard]] bool attached() const;
  [[nodiscard]] BodyId chassis() const;
  [[nodiscard]] const VehicleDescription& description() const;

  // Signed speed along the chassis forward axis, m/s.
  [[nodiscard]] float forward_speed() const;
  // Engine speed for the engine sound; idle when stopped.
  [[nodiscard]] float rpm() const;
  // 1.. forward gears, -1 reverse.
  [[nodiscard]] int gear() const;
  // Current angle of the steered wheels, rad, positive to the right.
  [[nodiscard]] float steer_angle() const;
  [[nodiscard]] std::size_t wheel_count() const;
  // As of the end of the latest step.
  [[nodiscard]] WheelPose wheel_pose(std::size_t wheel) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tr
