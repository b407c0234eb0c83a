/*
 * Drives a car along lanes by turning its route into pedal and steering inputs for a vehicle
 * model. The route is previous_, target_ and after_; after_ is drawn one point early so that
 * steering and cornering speed can look past the target. drive() advances the route, steers, then
 * lowers one wanted speed for corners, obstacles and held junctions before turning it into pedals.
 * Outside input goes through the same apply(), and its step number is what makes the autopilot
 * stand aside. Junction claims live in the shared network, so a car gives its claim back when it
 * is through or disabled.
 */
#include "platform/traffic/TrafficCar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/traffic/TrafficNetwork.h"
#include "platform/traffic/TrafficWaypoint.h"
#include "platform/vehicle/VehicleController.h"

namespace tr {

namespace {

constexpr float kKmh = 1.0F / 3.6F;
constexpr float kComfortDecel = 2.5F;  // m/s², for limits and corners
constexpr float kFirmDecel = 4.5F;     // m/s², for what is in the way
constexpr float kFollowGap = 3.0F;     // m kept to whatever is ahead
constexpr float kJunctionStop = 3.0F;  // m short of a held junction's first point
constexpr float kSensorHeight = 0.7F;
// Steps a car waits for a junction before it goes anyway: a holder that has not come
// through by then is stuck (behind the player, or waiting for this very car).
constexpr int kJunctionPatience = 50 * 20;
constexpr float kPi = 3.14159265F;
// Line casts see everything solid but the city's invisible walls; only things that move
// (cars, the player, people) make the car wait.
constexpr std::uint32_t kSensorLayers = kAllLayers & ~layer_bit(kBoundaryLayer);

Vec3 flat(Vec3 v) {
  v.y = 0.0F;
  return v;
}

float safe_length(const Vec3& v) { return glm::length(v); }

// Speed from which a car stops within `distance` at `decel`.
float stopping_speed(float distance, float decel) { return std::sqrt(2.0F * decel * std::max(0.0F, distance)); }

}  // namespace

bool TrafficCar::head_lights_on = false;

void TrafficCar::describe(Describe<TrafficCar>& d) {
  d.name("TrafficCar");
  d.field("start_waypoint", &TrafficCar::start_waypoint);
  d.field("seed", &TrafficCar::seed);
  d.field("max_speed", &TrafficCar::max_speed);
  d.field("autopilot", &TrafficCar::autopilot);
  d.field("wheels", &TrafficCar::wheels);
  d.field("engine_sound", &TrafficCar::engine_sound);
  d.field("head_lights", &TrafficCar::head_lights);
}

// Stamps the input with the current physics step, which on_physics_step() compares with its own to
// tell whether someone else is driving. The autopilot calls apply() directly so that it never
// stamps itself.
void TrafficCar::move(float acceleration, float foot_brake, float handbrake, float steering) {
  const PhysicsSystem* physics = PhysicsSystem::of(object());
  external_step_ = physics != nullptr ? physics->step_count() : 0;
  external_ = true;
  apply(acceleration, foot_brake, handbrake, steering);
}

void TrafficCar::apply(float acceleration, float foot_brake, float handbrake, float steering) {
  // Recorded as given, before clamping and even when there is no body to drive.
  last_move_ = {acceleration, foot_brake, handbrake, steering};
  RigidBody* body = object().get_component<RigidBody>();
  if (body == nullptr) {
    return;
  }
  if (VehicleModel* m = rig_.model(*body)) {
    const float forward = std::isfinite(acceleration) ? std::clamp(acceleration, 0.0F, 1.0F) : 0.0F;
    // The foot brake arrives as -1..0 and is flipped to 0..1: -0.4 brakes with 0.4, while +0.4
    // clamps to 0. A value that isn't finite counts as a released pedal.
    const float brake = std::isfinite(foot_brake) ? std::clamp(-foot_brake, 0.0F, 1.0F) : 0.0F;
    m->move(forward, brake, handbrake, steering);
  }
}

// Before the rig has a model, the body's velocity along the forward axis stands in; without a body
// the speed is 0.
float TrafficCar::forward_speed() const {
  if (const VehicleModel* m = rig_.current()) {
    return m->forward_speed();
  }
  const RigidBody* b = object().get_component<RigidBody>();
  return b != nullptr ? glm::dot(b->velocity(), object().forward()) : 0.0F;
}

void TrafficCar::on_start() {
  rig_.set_description(description_for(VehicleKind::Car));
  std::uint32_t s = static_cast<std::uint32_t>(seed);
  if (s == 0) {
    const Vec3 p = object().position();
    s = static_cast<std::uint32_t>(std::lround(p.x * 31.0F) * 73856093L ^ std::lround(p.z * 31.0F) * 19349663L) | 1U;
  }
  rng_.seed(s);
}

// Gives back the held junction first, since other cars would otherwise wait for a holder that no
// longer drives.
void TrafficCar::on_disabled() {
  if (held_junction_ >= 0) {
    TrafficNetwork::shared().release(held_junction_, *this);
    held_junction_ = -1;
  }
  rig_.reset();
}

TrafficWaypoint* TrafficCar::choose_after(const TrafficWaypoint* from) {
  if (from == nullptr) {
    return nullptr;
  }
  const std::vector<TrafficWaypoint*> options = from->next_waypoints();
  if (options.empty()) {
    return nullptr;
  }
  // A single option draws no random number, so only real forks move the generator on.
  return options[options.size() == 1 ? 0 : rng_() % options.size()];
}

void TrafficCar::acquire() {
  TrafficWaypoint* first = nullptr;
  if (const SceneObject* o = start_waypoint.get()) {
    first = o->get_component<TrafficWaypoint>();
  }
  if (first == nullptr) {
    first = TrafficNetwork::shared().nearest_ahead(object().position(), flat(object().forward()));
  }
  target_ = first;
  previous_ = nullptr;
  after_ = choose_after(first);
  // The first segment starts at the car itself, as there is no earlier waypoint to measure from.
  segment_start_ = object().position();
}

// Needs a target, which becomes previous_. The point already drawn becomes the target, so the car
// takes the very branch it was steering and slowing for.
void TrafficCar::advance() {
  previous_ = target_.get();
  segment_start_ = previous_->object().position();
  target_ = after_.get();
  after_ = choose_after(target_.get());
}

void TrafficCar::stop_and_hold() {
  // The foot brake reverses a stopped car, so below 1.2 m/s the handbrake takes over.
  if (std::abs(forward_speed()) > 1.2F) {
    apply(0.0F, -1.0F, 0.0F, 0.0F);
  } else {
    apply(0.0F, 0.0F, 1.0F, 0.0F);
  }
}

void TrafficCar::on_physics_step() {
  RigidBody* body = object().get_component<RigidBody>();
  if (body == nullptr) {
    return;
  }
  const PhysicsSystem* physics = PhysicsSystem::of(object());
  const std::uint64_t step = physics != nullptr ? physics->step_count() : 0;
  // Driven from outside this step or the last one (whichever of the two runs first).
  const bool driven_from_outside = external_ && (external_step_ == step || external_step_ + 1 == step);
  if (!autopilot || driven_from_outside) {
    return;
  }
  external_ = false;
  VehicleModel* m = rig_.model(*body);
  if (m == nullptr) {
    return;
  }
  drive(*m, *body);
}

void TrafficCar::drive(VehicleModel& model, RigidBody& body) {
  TrafficNetwork& network = TrafficNetwork::shared();
  if (junction_generation_ != network.generation()) {
    junction_generation_ = network.generation();
    held_junction_ = -1;  // the junctions were worked out again; every claim ended
  }
  // Looks for a lane only when both are null. A car that has passed a waypoint and then lost its
  // target stops below instead of picking a new lane.
  if (target_.get() == nullptr && previous_.get() == nullptr) {
    acquire();
  }
  const Vec3 position = object().position();
  const float speed = model.forward_speed();

  // Move on past the waypoints reached.
  for (int guard = 0; guard < 4 && target_.get() != nullptr; ++guard) {
    const TrafficWaypoint& t = *target_;
    const Vec3 goal = t.object().position();
    const float reach = std::max(2.0F, 0.6F * t.lane_width);
    const Vec3 segment = flat(goal - segment_start_);
    const float length_sq = glm::dot(segment, segment);
    // True once the car's projection on the segment reaches its end, so a waypoint missed to one
    // side still counts and the car doesn't circle back for it.
    const bool passed = length_sq > 1e-4F && glm::dot(flat(position - segment_start_), segment) >= length_sq;
    if (!passed && safe_length(flat(goal - position)) > reach) {
      break;
    }
    if (after_.get() == nullptr) {
      break;  // the lane ends here
    }
    advance();
  }
  TrafficWaypoint* target = target_.get();
  if (target == nullptr) {
    stop_and_hold();
    return;
  }
  const Vec3 goal = target->object().position();
  const TrafficWaypoint* after = after_.get();

  // Let a junction go once through it.
  if (held_junction_ >= 0) {
    const bool toward = network.junction_of(target) == held_junction_;
    const bool from = network.junction_of(previous_.get()) == held_junction_;
    // The claim is kept while the target belongs to the junction, and after that until the car is
    // 5 m beyond its radius or the waypoint behind it is no longer part of it.
    const float out = safe_length(flat(position - network.junction_center(held_junction_)));
    if (!toward && (!from || out > network.junction_radius(held_junction_) + 5.0F)) {
      network.release(held_junction_, *this);
      held_junction_ = -1;
    }
  }

  // Steering: pure pursuit of a point a little way along the lane.
  const VehicleDescription& d = rig_.description();
  // The look-ahead grows with speed to keep steering calm: 6 m at 10 m/s, and never under 3.5 m or
  // over 12 m.
  const float look = std::clamp(2.5F + 0.35F * std::abs(speed), 3.5F, 12.0F);
  Vec3 a = segment_start_;
  Vec3 b = goal;
  const Vec3 ab = flat(b - a);
  const float ab_length = safe_length(ab);
  float t =
      ab_length > 1e-3F ? std::clamp(glm::dot(flat(position - a), ab) / (ab_length * ab_length), 0.0F, 1.0F) : 1.0F;
  Vec3 point = a + (b - a) * t;
  float remaining = look;
  // Walks the look-ahead distance from the car's nearest point on the segment, running on into the
  // next segment if this one is too short. With no next point it stops at the lane's end.
  for (int leg = 0; leg < 2; ++leg) {
    const float to_end = safe_length(flat(b - point));
    if (remaining <= to_end) {
      point += flat(b - point) / std::max(to_end, 1e-4F) * remaining;
      break;
    }
    remaining -= to_end;
    point = b;
    if (leg == 0 && after != nullptr) {
      a = b;
      b = after->object().position();
    } else {
      break;
    }
  }
  const Vec3 local = glm::inverse(object().rotation()) * (point - position);
  float wheel_angle = 0.0F;
  const float distance_sq = local.x * local.x + local.z * local.z;
  if (distance_sq > 1e-4F) {
    float wheelbase = 2.6F;
    if (d.wheels.size() >= 4) {
      wheelbase = std::abs(d.wheels[0].position.z - d.wheels[2].position.z);
    }
    // The wheel angle for an arc through the point: with a 2.6 m wheelbase and the point 1 m right
    // and 5 m ahead, atan(5.2 / 26) is about 0.2 rad. A point behind the car gets full lock
    // towards its side.
    wheel_angle = local.z > 0.0F ? std::atan(wheelbase * 2.0F * local.x / distance_sq)
                                 : (local.x >= 0.0F ? d.max_steer_angle : -d.max_steer_angle);
  }
  const float share = std::clamp(std::abs(speed) / d.steer_reference_speed, 0.0F, 1.0F);
  // The steering input is a share of the lock available at this speed, so the angle is divided by
  // that lock, not by the standstill one.
  const float max_angle = d.max_steer_angle + (d.high_speed_steer_angle - d.max_steer_angle) * share;
  const float steer = std::clamp(wheel_angle / std::max(max_angle, 1e-3F), -1.0F, 1.0F);

  // Speed: the limit, the corner ahead, the end of the lane.
  const float limit = std::max(1.0F, std::min(max_speed, target->speed_limit) * kKmh);
  const float to_goal = safe_length(flat(goal - position));
  float wanted = limit;
  if (after != nullptr) {
    const Vec3 in = flat(goal - segment_start_);
    const Vec3 out = flat(after->object().position() - goal);
    float turn = 0.0F;
    if (safe_length(in) > 1e-3F && safe_length(out) > 1e-3F) {
      turn = std::acos(std::clamp(glm::dot(glm::normalize(in), glm::normalize(out)), -1.0F, 1.0F));
    }
    // A straight line keeps the full limit, a right angle 40% of it, and sharper turns level off
    // at 35%.
    const float corner = limit * std::clamp(1.0F - 0.6F * turn / (0.5F * kPi), 0.35F, 1.0F);
    // The highest speed from which comfortable braking still reaches the corner speed 2 m before
    // the waypoint: for a 5 m/s corner 12 m away, sqrt(25 + 50), about 8.7 m/s.
    wanted = std::min(wanted, std::sqrt(corner * corner + 2.0F * kComfortDecel * std::max(0.0F, to_goal - 2.0F)));
  } else {
    wanted = std::min(wanted, stopping_speed(to_goal - 1.5F, kComfortDecel));
  }

  // Whatever moves in the way: cars, the player, people.
  if (PhysicsSystem* physics = PhysicsSystem::of(object())) {
    const float front = d.chassis_center.z + d.chassis_half_extents.z + 0.2F;
    Vec3 forward = flat(object().forward());
    forward = safe_length(forward) > 1e-3F ? glm::normalize(forward) : Vec3(0.0F, 0.0F, 1.0F);
    const Vec3 sensor = position + forward * front + Vec3(0.0F, kSensorHeight, 0.0F);
    const float range = std::min(35.0F, 6.0F + 1.8F * std::abs(speed));
    Vec3 toward_path = flat(point - sensor);
    toward_path = safe_length(toward_path) > 1e-3F ? glm::normalize(toward_path) : forward;
    float gap = range;
    // One cast looks straight ahead and one towards the steering point, so that in a bend a car on
    // the curve ahead is seen too. The nearer hit counts.
    for (const Vec3& direction : {forward, toward_path}) {
      const RaycastHit hit = physics->line_cast(sensor, sensor + direction * range, kSensorLayers, &body);
      if (hit.hit && hit.rigidbody() != nullptr) {
        gap = std::min(gap, hit.distance);
      }
    }
    if (gap < range) {
      // A gap of 7 m leaves 4 m to stop in and allows 6 m/s; under 3.5 m the car has to stand.
      wanted = std::min(wanted, gap - kFollowGap < 0.5F ? 0.0F : stopping_speed(gap - kFollowGap, kFirmDecel));
    }
  }

  // A junction ahead: claim it when near, or wait in front of it.
  const int junction = network.junction_of(target);
  if (junction >= 0 && junction != held_junction_) {
    const float stop_at = to_goal - kJunctionStop;
    const float braking = speed * speed / (2.0F * kComfortDecel);
    // Claims early enough that a refusal still leaves room to brake: at 10 m/s braking takes 20 m,
    // so asking starts 28 m before the stopping point.
    if (stop_at <= braking + 8.0F) {
      if (network.claim(junction, *this, junction_wait_ >= kJunctionPatience)) {
        held_junction_ = junction;
        junction_wait_ = 0;
      } else {
        wanted = std::min(wanted, stop_at < 0.3F ? 0.0F : stopping_speed(stop_at, kComfortDecel));
        ++junction_wait_;
      }
    }
  } else {
    // The wait starts from 0 again when no unclaimed junction is ahead, so patience isn't carried
    // over from one junction to the next.
    junction_wait_ = 0;
  }

  // Pedals.
  float accelerate = 0.0F;
  float brake = 0.0F;
  float handbrake = 0.0F;
  const float error = wanted - speed;
  if (wanted < 0.3F && speed < 1.5F) {
    handbrake = 1.0F;  // standing: never let the foot brake turn into reverse
  } else if (error > 0.0F) {
    // Throttle rises with the missing speed: 1 m/s short gives 0.5, and about 2.4 m/s short gives
    // full. Up to 0.5 m/s too fast the car just rolls, which keeps it from switching between
    // pedals.
    accelerate = std::clamp(0.15F + 0.35F * error, 0.0F, 1.0F);
  } else if (error < -0.5F) {
    if (speed > 1.2F) {
      brake = std::clamp(-0.6F * error, 0.1F, 1.0F);
    } else {
      handbrake = 1.0F;
    }
  }
  apply(accelerate, -brake, handbrake, steer);
}

void TrafficCar::on_frame() {
  // lights_applied_ starts empty and so differs from either value; the first frame therefore sets
  // the lamps, and later frames touch them only on a change.
  if (lights_applied_ != head_lights_on) {
    for (const Ref<Light>& light : head_lights) {
      if (Light* l = light.get()) {
        l->set_enabled(head_lights_on);
      }
    }
    lights_applied_ = head_lights_on;
  }
  rig_.place_wheels(wheels);
  if (AudioSource* engine = engine_sound.get()) {
    if (const VehicleModel* m = rig_.current()) {
      const EngineDescription& e = rig_.description().engine;
      // Maps idle to redline onto 0..1, so the pitch runs from 0.8 at idle to 1.8 at the redline.
      const float share = std::clamp((m->rpm() - e.idle_rpm) / (e.redline_rpm - e.idle_rpm), 0.0F, 1.0F);
      engine->pitch = 0.8F + share;
    }
  }
}

}  // namespace tr
