#include "platform/physics/VehicleModel.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsConversions.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldInternals.h"

namespace tr {
namespace {

constexpr float kPi = 3.14159265F;
constexpr float kRpmPerRadPerSecond = 60.0F / (2.0F * kPi);
constexpr float kAirDensity = 1.225F;
// Below this speed (m/s) the driving direction may change and, with no input, the
// brakes hold the vehicle.
constexpr float kStandstillSpeed = 0.5F;
// Anti-lock: foot brake and drive force stay below this share of a wheel's grip.
constexpr float kGripUse = 0.95F;

float finite_or_zero(float value) { return std::isfinite(value) ? value : 0.0F; }

float engine_torque(const EngineDescription& engine, float rpm) {
  if (rpm >= engine.redline_rpm) {
    return 0.0F;
  }
  const float omega = std::max(rpm, engine.idle_rpm) / kRpmPerRadPerSecond;
  float torque = std::min(engine.max_torque, engine.max_power / omega);
  // The limiter closes the throttle over the last 5% of the range instead of at a
  // cliff, so the gearbox and governor see a smooth curve.
  const float fade_start = engine.redline_rpm - 0.05F * (engine.redline_rpm - engine.idle_rpm);
  if (rpm > fade_start) {
    torque *= (engine.redline_rpm - rpm) / (engine.redline_rpm - fade_start);
  }
  return torque;
}

bool positive(float value) { return std::isfinite(value) && value > 0.0F; }
bool not_negative(float value) { return std::isfinite(value) && value >= 0.0F; }

// The description's own numbers that would break the model unless they are at least
// zero (or above zero), in the order their repairs are logged.
struct Bound {
  float VehicleDescription::*field;
  const char* name;
  bool above_zero = false;  // else zero will do
};
constexpr Bound kBounds[] = {
    {&VehicleDescription::max_brake_force, "max_brake_force"},
    {&VehicleDescription::handbrake_force, "handbrake_force"},
    {&VehicleDescription::standstill_hold_force, "standstill_hold_force"},
    {&VehicleDescription::max_steer_angle, "max_steer_angle"},
    {&VehicleDescription::high_speed_steer_angle, "high_speed_steer_angle"},
    {&VehicleDescription::steer_rate, "steer_rate"},
    {&VehicleDescription::steer_return_rate, "steer_return_rate"},
    {&VehicleDescription::engine_brake_torque, "engine_brake_torque"},
    {&VehicleDescription::anti_roll_stiffness, "anti_roll_stiffness"},
    {&VehicleDescription::downforce, "downforce"},
    {&VehicleDescription::drag_area, "drag_area"},
    {&VehicleDescription::rolling_resistance, "rolling_resistance"},
    {&VehicleDescription::steer_reference_speed, "steer_reference_speed", true},
};

// Replaces values that would break the model with defaults, logging each repair.
VehicleDescription sanitized(VehicleDescription d) {
  const WheelDescription fallback_wheel;
  for (std::size_t i = 0; i < d.wheels.size(); ++i) {
    WheelDescription& w = d.wheels[i];
    const bool ok = is_finite(w.position) && positive(w.radius) && not_negative(w.suspension_rest_length) &&
                    positive(w.suspension_travel) && positive(w.stiffness) && not_negative(w.damping_compression) &&
                    not_negative(w.damping_relaxation) && positive(w.max_suspension_force) && not_negative(w.friction);
    if (!ok) {
      report_error("vehicle", "wheel ", i, " has invalid values; using default suspension and tyre");
      const glm::vec3 position = is_finite(w.position) ? w.position : glm::vec3(0.0F);
      const bool steered = w.steered;
      const bool driven = w.driven;
      const bool handbrake = w.handbrake;
      w = fallback_wheel;
      w.position = position;
      w.steered = steered;
      w.driven = driven;
      w.handbrake = handbrake;
    }
  }
  if (d.wheels.empty()) {
    report_error("vehicle", "description has no wheels; the vehicle will not drive");
  }
  EngineDescription& e = d.engine;
  const bool ratios_ok = !e.gear_ratios.empty() && std::all_of(e.gear_ratios.begin(), e.gear_ratios.end(), positive);
  const bool engine_ok = ratios_ok && positive(e.idle_rpm) && std::isfinite(e.redline_rpm) &&
                         e.redline_rpm > e.idle_rpm && not_negative(e.max_torque) && positive(e.max_power) &&
                         positive(e.reverse_ratio) && positive(e.final_drive) && positive(e.efficiency) &&
                         std::isfinite(e.upshift_rpm) && std::isfinite(e.downshift_rpm) &&
                         e.downshift_rpm < e.upshift_rpm && positive(e.top_speed) && positive(e.reverse_top_speed);
  if (!engine_ok) {
    report_error("vehicle", "engine description has invalid values; using the default engine");
    e = EngineDescription{};
  }
  const VehicleDescription defaults;
  for (const Bound& bound : kBounds) {
    float& value = d.*bound.field;
    if (!(bound.above_zero ? positive(value) : not_negative(value))) {
      report_error("vehicle", bound.name,
                   bound.above_zero ? " must be positive; using the default"
                                    : " must be a non-negative number; using the default");
      value = defaults.*bound.field;
    }
  }
  d.roll_influence =
      std::isfinite(d.roll_influence) ? std::clamp(d.roll_influence, 0.0F, 1.0F) : defaults.roll_influence;
  return d;
}

// Wheel rays see solid colliders only: triggers and the vehicle's own colliders are
// skipped, or a truck driving into a trigger volume (or over its own bumper) would
// lose its wheels.
class WheelRaycaster final : public btVehicleRaycaster {
 public:
  WheelRaycaster(PhysicsWorld& world, BodyId chassis) : world_(world), chassis_(chassis) {}

  void set_mask(std::uint32_t mask) { mask_ = mask; }

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    const glm::dvec3 start = to_dvec3(from);
    const glm::dvec3 end = to_dvec3(to);
    const LineHit hit = world_.line_cast(start, end, mask_, chassis_);
    if (!hit.hit) {
      return nullptr;
    }
    const double length = glm::distance(start, end);
    result.m_hitPointInWorld = to_bt(hit.point);
    result.m_hitNormalInWorld = to_bt(hit.normal);
    result.m_distFraction = btScalar(length > 0.0 ? hit.distance / length : 0.0);
    // The vehicle only checks for "something was hit" and grounds the wheel itself.
    return this;
  }

 private:
  PhysicsWorld& world_;
  BodyId chassis_;
  std::uint32_t mask_ = kAllLayers;
};

}  // namespace

struct VehicleModel::Impl final : BodyAttachment {
  // Runs the vehicle inside the world's step, after the bodies have moved.
  struct Action final : btActionInterface {
    explicit Action(Impl& owner) : impl(owner) {}
    void updateAction(btCollisionWorld* /*world*/, btScalar dt) override { impl.update(float(dt)); }
    void debugDraw(btIDebugDraw* /*drawer*/) override {}
    Impl& impl;
  };

  Impl(PhysicsWorld& w, BodyId c, VehicleDescription d)
      : world(&w), chassis(c), desc(std::move(d)), raycaster(w, c), action(*this) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() = default;

  void on_body_lost() override { leave_engine(); }

  void leave_engine() {
    if (attached) {
      PhysicsWorldInternals::engine_world(*world).removeAction(&action);
      attached = false;
      body = nullptr;
    }
  }

  void attach();
  void update(float dt);
  void update_poses();

  PhysicsWorld* world;
  BodyId chassis;
  VehicleDescription desc;
  WheelRaycaster raycaster;
  btRaycastVehicle::btVehicleTuning tuning;
  std::unique_ptr<btRaycastVehicle> vehicle;
  Action action;
  btRigidBody* body = nullptr;
  bool attached = false;

  VehicleInput input;
  bool reverse = false;
  int gear = 1;
  float rpm = 0.0F;
  float steer = 0.0F;
  float driven_radius = 0.5F;
  glm::vec3 com{0.0F};
  std::vector<std::pair<std::size_t, std::size_t>> axles;  // (left, right) wheel pairs
  std::vector<WheelPose> poses;
};

void VehicleModel::Impl::attach() {
  rpm = desc.engine.idle_rpm;
  body = PhysicsWorldInternals::engine_body(*world, chassis);
  if (body == nullptr || world->body_type(chassis) == BodyType::Static) {
    report_error("vehicle", "the chassis is not a moving body of this world; the vehicle is inert");
    body = nullptr;
    return;
  }
  if (!PhysicsWorldInternals::attach(*world, chassis, *this)) {
    body = nullptr;
    return;
  }
  com = world->center_of_mass(chassis);
  vehicle = std::make_unique<btRaycastVehicle>(tuning, body, &raycaster);
  // Y up, +Z forward, +X right; the axle points left so the wheels roll towards +Z.
  vehicle->setCoordinateSystem(0, 1, 2);
  const btVector3 down(0, -1, 0);
  const btVector3 axle(-1, 0, 0);
  float radius_sum = 0.0F;
  int driven = 0;
  for (const WheelDescription& w : desc.wheels) {
    vehicle->addWheel(to_bt(w.position - com), down, axle, btScalar(w.suspension_rest_length), btScalar(w.radius),
                      tuning, w.steered);
    if (w.driven) {
      radius_sum += w.radius;
      ++driven;
    }
  }
  driven_radius = driven > 0 ? radius_sum / float(driven) : 0.5F;

  std::vector<bool> paired(desc.wheels.size(), false);
  for (std::size_t l = 0; l < desc.wheels.size(); ++l) {
    if (desc.wheels[l].position.x >= 0.0F) {
      continue;
    }
    std::size_t best = desc.wheels.size();
    float best_gap = 0.5F;
    for (std::size_t r = 0; r < desc.wheels.size(); ++r) {
      const float gap = std::abs(desc.wheels[r].position.z - desc.wheels[l].position.z);
      if (!paired[r] && desc.wheels[r].position.x > 0.0F && gap < best_gap) {
        best = r;
        best_gap = gap;
      }
    }
    if (best < desc.wheels.size()) {
      paired[best] = true;
      axles.emplace_back(l, best);
    }
  }

  poses.resize(desc.wheels.size());
  world->set_sleep_allowed(chassis, false);
  PhysicsWorldInternals::engine_world(*world).addAction(&action);
  attached = true;
  update_poses();
}

void VehicleModel::Impl::update(float dt) {
  if (!attached || dt <= 0.0F) {
    return;
  }
  if (body->getInvMass() <= btScalar(0)) {
    // A kinematic chassis is placed by the game; the wheels only follow it.
    update_poses();
    return;
  }
  const float mass = float(btScalar(1) / body->getInvMass());

  // The wheels hang from body-space points; the engine body's frame sits at the
  // centre of mass, which may move when colliders change.
  const glm::vec3 current_com = world->center_of_mass(chassis);
  if (current_com != com) {
    com = current_com;
    for (std::size_t i = 0; i < desc.wheels.size(); ++i) {
      vehicle->getWheelInfo(int(i)).m_chassisConnectionPointCS = to_bt(desc.wheels[i].position - com);
    }
  }
  raycaster.set_mask(desc.wheel_layer_mask & PhysicsWorldInternals::body_collision_mask(*world, chassis));

  const btTransform& frame = body->getCenterOfMassTransform();
  const btVector3 forward = frame.getBasis().getColumn(2);
  const btVector3 up = frame.getBasis().getColumn(1);
  const btVector3 velocity = body->getLinearVelocity();
  const float speed = float(velocity.dot(forward));
  const float abs_speed = std::abs(speed);

  // Steering narrows with speed and turns at a limited rate; back towards straight
  // ahead it turns at the (quicker) return rate.
  const float t = std::clamp(abs_speed / desc.steer_reference_speed, 0.0F, 1.0F);
  const float max_angle = desc.max_steer_angle + (desc.high_speed_steer_angle - desc.max_steer_angle) * t;
  const float wanted_steer = input.steer * max_angle;
  const float to_wanted = wanted_steer - steer;
  const bool centring = to_wanted * steer < 0.0F;
  const float rate = centring ? std::max(desc.steer_return_rate, desc.steer_rate) : desc.steer_rate;
  const float turned = steer + std::clamp(to_wanted, -rate * dt, rate * dt);
  // The return stops at the centre; turning on to the other side is ordinary steering.
  steer = centring && turned * steer < 0.0F ? 0.0F : turned;

  // Throttle against the motion brakes first; the direction flips only near rest.
  float drive = 0.0F;
  float brake = input.brake;
  if (input.throttle > 0.0F) {
    if (speed < -kStandstillSpeed) {
      brake = std::max(brake, input.throttle);
    } else {
      reverse = false;
      drive = input.throttle;
    }
  } else if (input.throttle < 0.0F) {
    if (speed > kStandstillSpeed) {
      brake = std::max(brake, -input.throttle);
    } else {
      reverse = true;
      drive = -input.throttle;
    }
  }

  // Gearbox and engine.
  const EngineDescription& engine = desc.engine;
  const float final_ratio = engine.final_drive * kRpmPerRadPerSecond;
  const float wheel_omega = abs_speed / driven_radius;
  const int gear_count = int(engine.gear_ratios.size());
  if (reverse) {
    gear = -1;
  } else {
    gear = std::clamp(gear, 1, gear_count);
    const float geared = wheel_omega * engine.gear_ratios[std::size_t(gear - 1)] * final_ratio;
    if (geared > engine.upshift_rpm && gear < gear_count) {
      ++gear;
    } else if (geared < engine.downshift_rpm && gear > 1) {
      --gear;
    }
  }
  const float ratio = reverse ? engine.reverse_ratio : engine.gear_ratios[std::size_t(gear - 1)];
  const float geared_rpm = wheel_omega * ratio * final_ratio;
  // In the starting gears the clutch slips, so the engine revs up with the throttle.
  const float launch_rpm = engine.idle_rpm + 0.5F * (engine.redline_rpm - engine.idle_rpm) * drive;
  const float engine_rpm = std::max(geared_rpm, (gear == 1 || gear == -1) ? launch_rpm : engine.idle_rpm);
  float drive_force = drive * engine_torque(engine, std::max(geared_rpm, engine.idle_rpm)) * ratio *
                      engine.final_drive * engine.efficiency / driven_radius;
  const float limit = reverse ? engine.reverse_top_speed : engine.top_speed;
  const float along = reverse ? -speed : speed;
  const float band = std::max(0.5F, 0.04F * limit);
  drive_force *= std::clamp((limit - along) / band, 0.0F, 1.0F);
  rpm += (std::min(engine_rpm, engine.redline_rpm) - rpm) * std::min(1.0F, 8.0F * dt);
  // Off the throttle the engine drags the driven wheels through the gears, until the
  // clutch opens as the engine falls to idle.
  float engine_brake = 0.0F;
  if (drive == 0.0F && geared_rpm > engine.idle_rpm) {
    const float drag_torque = desc.engine_brake_torque * std::min(1.0F, geared_rpm / engine.redline_rpm);
    engine_brake = drag_torque * ratio * engine.final_drive / driven_radius;
  }

  const bool no_input = drive == 0.0F && brake < 0.01F && input.handbrake < 0.01F;
  const bool hold = no_input && abs_speed < kStandstillSpeed;

  const int wheel_count = vehicle->getNumWheels();
  int driven_count = 0;
  for (const WheelDescription& w : desc.wheels) {
    driven_count += (w.driven && !(w.handbrake && input.handbrake > 0.01F)) ? 1 : 0;
  }
  const float brake_share = wheel_count > 0 ? 1.0F / float(wheel_count) : 0.0F;
  for (int i = 0; i < wheel_count; ++i) {
    const WheelDescription& wd = desc.wheels[std::size_t(i)];
    btWheelInfo& w = vehicle->getWheelInfo(i);
    // The engine's suspension works per kilogram of chassis; ours in newtons.
    w.m_suspensionStiffness = btScalar(wd.stiffness / mass);
    w.m_wheelsDampingCompression = btScalar(wd.damping_compression / mass);
    w.m_wheelsDampingRelaxation = btScalar(wd.damping_relaxation / mass);
    w.m_maxSuspensionForce = btScalar(wd.max_suspension_force);
    w.m_maxSuspensionTravelCm = btScalar(wd.suspension_travel * 100.0F);
    w.m_frictionSlip = btScalar(wd.friction);
    w.m_rollInfluence = btScalar(desc.roll_influence);
    w.m_steering = btScalar(wd.steered ? steer : 0.0F);

    const float grip = kGripUse * wd.friction * float(w.m_wheelsSuspensionForce);
    const bool handbraking = wd.handbrake && input.handbrake > 0.01F;
    float engine_force = 0.0F;
    if (wd.driven && !handbraking && drive_force > 0.0F && driven_count > 0) {
      engine_force = std::min(drive_force / float(driven_count), grip) * (reverse ? -1.0F : 1.0F);
    }
    float brake_force = std::min(brake * desc.max_brake_force * brake_share, grip);
    if (hold) {
      brake_force = std::max(brake_force, desc.standstill_hold_force * brake_share);
    }
    if (handbraking) {
      brake_force += input.handbrake * desc.handbrake_force;
    }
    // A wheel with engine force ignores its brake in the engine's tyre model.
    w.m_engineForce = btScalar(engine_force);
    w.m_brake = btScalar(engine_force != 0.0F ? 0.0F : brake_force * dt);
  }

  vehicle->updateVehicle(btScalar(dt));

  bool grounded = false;
  for (int i = 0; i < wheel_count; ++i) {
    grounded = grounded || vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
  }
  if (hold && grounded) {
    // Tyre impulses act after the bodies have moved, so on a slope gravity would win a
    // step's worth of travel every step and the parked truck would creep downhill.
    // Holding also cancels the slope's pull in advance, within the hold force.
    btVector3 normal(0, 0, 0);
    for (int i = 0; i < wheel_count; ++i) {
      const btWheelInfo& w = vehicle->getWheelInfo(i);
      if (w.m_raycastInfo.m_isInContact) {
        normal += w.m_raycastInfo.m_contactNormalWS;
      }
    }
    if (normal.length2() > btScalar(1e-12)) {
      normal.normalize();
      const btVector3 gravity = body->getGravity();
      const btVector3 pull = gravity - normal * normal.dot(gravity);
      const btVector3 v = body->getLinearVelocity();
      const btVector3 slide = v - normal * normal.dot(v);
      btVector3 impulse = -(slide + pull * btScalar(dt)) * btScalar(mass);
      const btScalar most = btScalar(desc.standstill_hold_force * dt);
      if (impulse.length() > most) {
        impulse *= most / impulse.length();
      }
      body->applyCentralImpulse(impulse);
    }
  }
  const btVector3 com_position = body->getCenterOfMassPosition();
  // Anti-roll bars: the more compressed side of an axle pushes up, the other down.
  for (const auto& [left, right] : axles) {
    const btWheelInfo& l = vehicle->getWheelInfo(int(left));
    const btWheelInfo& r = vehicle->getWheelInfo(int(right));
    const btScalar compression_left = l.getSuspensionRestLength() - l.m_raycastInfo.m_suspensionLength;
    const btScalar compression_right = r.getSuspensionRestLength() - r.m_raycastInfo.m_suspensionLength;
    const btVector3 impulse =
        up * ((compression_left - compression_right) * btScalar(desc.anti_roll_stiffness) * btScalar(dt));
    if (l.m_raycastInfo.m_isInContact) {
      body->applyImpulse(impulse, l.m_raycastInfo.m_hardPointWS - com_position);
    }
    if (r.m_raycastInfo.m_isInContact) {
      body->applyImpulse(-impulse, r.m_raycastInfo.m_hardPointWS - com_position);
    }
  }
  // Downforce keeps the wheels loaded at speed; drag and rolling resistance set the
  // coasting behaviour and, with the governor, the top speed.
  const btScalar step = btScalar(dt);
  body->applyCentralImpulse(-up * btScalar(desc.downforce * speed * speed) * step);
  const btScalar speed_total = velocity.length();
  body->applyCentralImpulse(-velocity * (btScalar(0.5F * kAirDensity * desc.drag_area) * speed_total * step));
  if (grounded && abs_speed > 0.05F) {
    const btScalar resistance = std::min(btScalar(desc.rolling_resistance * mass * 9.81F + engine_brake) * step,
                                         btScalar(mass * abs_speed * 0.5F));
    body->applyCentralImpulse(-forward * (speed > 0.0F ? resistance : -resistance));
  }

  update_poses();
}

void VehicleModel::Impl::update_poses() {
  if (!vehicle || body == nullptr) {
    return;
  }
  const glm::quat chassis_rotation = to_quat(body->getCenterOfMassTransform().getRotation());
  for (int i = 0; i < vehicle->getNumWheels(); ++i) {
    WheelPose& pose = poses[std::size_t(i)];
    btWheelInfo& w = vehicle->getWheelInfo(i);
    // Read before updateWheelTransform, which clears the contact flag.
    pose.in_contact = w.m_raycastInfo.m_isInContact;
    vehicle->updateWheelTransform(i, false);
    w.m_raycastInfo.m_isInContact = pose.in_contact;
    pose.position = to_dvec3(vehicle->getWheelTransformWS(i).getOrigin());
    pose.rotation = chassis_rotation * glm::angleAxis(float(w.m_steering), glm::vec3(0.0F, 1.0F, 0.0F)) *
                    glm::angleAxis(float(w.m_rotation), glm::vec3(1.0F, 0.0F, 0.0F));
  }
}

// --- VehicleModel ---------------------------------------------------------------

VehicleModel::VehicleModel(PhysicsWorld& world, BodyId chassis, const VehicleDescription& description)
    : impl_(std::make_unique<Impl>(world, chassis, sanitized(description))) {
  impl_->attach();
}

VehicleModel::~VehicleModel() {
  if (impl_->attached) {
    impl_->leave_engine();
    PhysicsWorldInternals::detach(*impl_->world, impl_->chassis, *impl_);
    impl_->world->set_sleep_allowed(impl_->chassis, true);
  }
}

BodyId VehicleModel::create_chassis(PhysicsWorld& world, const VehicleDescription& description,
                                    const glm::dvec3& position, const glm::quat& rotation, std::uint8_t layer,
                                    std::uint64_t user_tag) {
  BodyDesc body;
  body.type = BodyType::Dynamic;
  body.mass = description.mass;
  body.position = position;
  body.rotation = rotation;
  body.sleep_allowed = false;
  body.material.friction = 0.5F;
  const BodyId id = world.create_body(body);
  ColliderDesc box;
  box.shape = BoxShape{description.chassis_half_extents};
  box.position = glm::dvec3(description.chassis_center);
  box.layer = layer;
  box.user_tag = user_tag;
  (void)world.add_collider(id, box);
  world.set_center_of_mass(id, description.center_of_mass);
  return id;
}

void VehicleModel::set_input(const VehicleInput& input) {
  impl_->input.throttle = std::clamp(finite_or_zero(input.throttle), -1.0F, 1.0F);
  impl_->input.brake = std::clamp(finite_or_zero(input.brake), 0.0F, 1.0F);
  impl_->input.handbrake = std::clamp(finite_or_zero(input.handbrake), 0.0F, 1.0F);
  impl_->input.steer = std::clamp(finite_or_zero(input.steer), -1.0F, 1.0F);
}

void VehicleModel::move(float acceleration, float foot_brake, float handbrake, float steering) {
  const float a = finite_or_zero(acceleration);
  const float forward = std::clamp(a, 0.0F, 1.0F);
  const float backward =
      std::max(std::clamp(std::abs(finite_or_zero(foot_brake)), 0.0F, 1.0F), std::clamp(-a, 0.0F, 1.0F));
  set_input({forward - backward, 0.0F, handbrake, steering});
}

const VehicleInput& VehicleModel::input() const { return impl_->input; }

bool VehicleModel::attached() const { return impl_->attached; }

BodyId VehicleModel::chassis() const { return impl_->chassis; }

const VehicleDescription& VehicleModel::description() const { return impl_->desc; }

float VehicleModel::forward_speed() const {
  if (!impl_->attached) {
    return 0.0F;
  }
  const btRigidBody& body = *impl_->body;
  return float(body.getLinearVelocity().dot(body.getCenterOfMassTransform().getBasis().getColumn(2)));
}

float VehicleModel::rpm() const { return impl_->attached ? impl_->rpm : impl_->desc.engine.idle_rpm; }

int VehicleModel::gear() const { return impl_->gear; }

float VehicleModel::steer_angle() const { return impl_->steer; }

std::size_t VehicleModel::wheel_count() const { return impl_->poses.size(); }

WheelPose VehicleModel::wheel_pose(std::size_t wheel) const {
  return wheel < impl_->poses.size() ? impl_->poses[wheel] : WheelPose{};
}

// --- Descriptions ---------------------------------------------------------------

namespace {

// Two copies of `wheel`, left then right, at (-x, y, z) and (x, y, z) of `right_wheel`.
void add_axle(VehicleDescription& d, const WheelDescription& wheel, const glm::vec3& right_wheel) {
  for (const float x : {-right_wheel.x, right_wheel.x}) {
    WheelDescription w = wheel;
    w.position = {x, right_wheel.y, right_wheel.z};
    d.wheels.push_back(w);
  }
}

// One vehicle's four wheels: the build every wheel shares, where the right front and
// right rear wheels sit, and which axle the engine drives. The front axle steers, the
// rear one holds the handbrake.
struct WheelSet {
  float radius;
  float suspension_rest_length;
  float suspension_travel;
  float stiffness;
  float damping_compression;
  float damping_relaxation;
  float max_suspension_force;
  float friction;
  glm::vec3 right_front;
  glm::vec3 right_rear;
  bool front_driven;
};

// Each vehicle's wheels, in WheelSet's order: radius, suspension rest length and travel
// (m), stiffness (N/m), compression and relaxation damping (N s/m), the suspension force
// cap (N), tyre friction, the right front and right rear wheels' places, front-driven.
// The truck: 8 t on four wheels, about 19.6 kN each and 10 cm of sag; the cap is five
// times the static load.
const WheelSet truck_wheels{
    0.5F, 0.35F, 0.25F, 200000.0F, 12000.0F, 20000.0F, 100000.0F, 1.1F, {1.05F, 0.75F, 2.6F}, {1.05F, 0.75F, -2.0F},
    false};
// The car: 1.2 t on four wheels, about 2.9 kN each and 8 cm of sag.
const WheelSet car_wheels{
    0.33F, 0.25F, 0.2F, 35000.0F, 2000.0F, 3200.0F, 15000.0F, 1.1F, {0.75F, 0.5F, 1.35F}, {0.75F, 0.5F, -1.25F}, true};

void add_wheels(VehicleDescription& d, const WheelSet& set) {
  WheelDescription wheel;
  wheel.radius = set.radius;
  wheel.suspension_rest_length = set.suspension_rest_length;
  wheel.suspension_travel = set.suspension_travel;
  wheel.stiffness = set.stiffness;
  wheel.damping_compression = set.damping_compression;
  wheel.damping_relaxation = set.damping_relaxation;
  wheel.max_suspension_force = set.max_suspension_force;
  wheel.friction = set.friction;
  WheelDescription front = wheel;
  front.steered = true;
  front.driven = set.front_driven;
  add_axle(d, front, set.right_front);
  WheelDescription rear = wheel;
  rear.driven = !set.front_driven;
  rear.handbrake = true;
  add_axle(d, rear, set.right_rear);
}

}  // namespace

VehicleDescription VehicleDescription::truck() {
  VehicleDescription d;  // the member defaults describe the truck's body and engine
  add_wheels(d, truck_wheels);
  return d;
}

VehicleDescription VehicleDescription::car() {
  VehicleDescription d;
  d.mass = 1200.0;
  d.chassis_half_extents = {0.85F, 0.5F, 2.1F};
  d.chassis_center = {0.0F, 0.95F, 0.0F};
  d.center_of_mass = {0.0F, 0.55F, 0.1F};
  d.engine.idle_rpm = 800.0F;
  d.engine.redline_rpm = 6500.0F;
  d.engine.max_torque = 220.0F;
  d.engine.max_power = 95000.0F;
  d.engine.gear_ratios = {3.4F, 2.0F, 1.4F, 1.05F, 0.85F};
  d.engine.reverse_ratio = 3.4F;
  d.engine.final_drive = 3.9F;
  d.engine.efficiency = 0.9F;
  d.engine.upshift_rpm = 5000.0F;
  d.engine.downshift_rpm = 2800.0F;
  d.engine.top_speed = 45.0F;
  d.engine.reverse_top_speed = 6.0F;
  d.max_brake_force = 9600.0F;
  d.handbrake_force = 5000.0F;
  d.standstill_hold_force = 3000.0F;
  d.max_steer_angle = 0.6F;
  d.high_speed_steer_angle = 0.12F;
  d.steer_reference_speed = 30.0F;
  d.steer_rate = 2.0F;
  d.anti_roll_stiffness = 25000.0F;
  d.roll_influence = 0.3F;
  d.downforce = 0.5F;
  d.drag_area = 0.7F;
  d.rolling_resistance = 0.012F;
  d.engine_brake_torque = 30.0F;
  d.steer_return_rate = 4.0F;
  add_wheels(d, car_wheels);
  return d;
}

}  // namespace tr
