#include "platform/automation/DrivingCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/automation/Harness.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/Dashboard.h"
#include "platform/vehicle/VehicleController.h"

namespace tr {

namespace {

using Args = std::vector<ScriptToken>;

constexpr float kKmh = 1.0F / 3.6F;
// How far above the ground the vehicle is set down, so its wheels settle onto it.
constexpr float kDropHeight = 0.3F;
// ...and how much higher when it is set down rolled over.
constexpr float kRolledDropHeight = 2.5F;
// drive-through starts the vehicle's centre this far before the volume's near side.
constexpr float kApproach = 15.0F;
const Vec3 kUp(0.0F, 1.0F, 0.0F);

enum class Compare { Exactly, AtLeast, AtMost };

// The player vehicle's controller: GameplayHandler's playerCar, the vehicle whose
// controller is the player's.
VehicleController* player(Harness& h) {
  if (h.started() == nullptr) {
    return nullptr;
  }
  VehicleController* v = VehicleController::player.get();
  if (v == nullptr || !v->active_and_enabled()) {
    h.error("there is no player vehicle in the scene");
    return nullptr;
  }
  return v;
}

RigidBody* body_of(Harness& h, VehicleController& v) {
  RigidBody* body = v.body();
  if (body == nullptr) {
    h.error("the player vehicle " + v.object().path() + " has no RigidBody");
  }
  return body;
}

// The first live trigger collider on the object, else below it.
Collider* trigger_volume(SceneObject& object) {
  for (Collider* c : object.get_components_in_children<Collider>(false)) {
    if (c->active_and_enabled() && c->trigger()) {
      return c;
    }
  }
  return nullptr;
}

// The volume of the object a path ends at, or null after reporting why there is none.
Collider* volume_at(Harness& h, const std::string& path) {
  SceneObject* object = h.resolve_object(path);
  if (object == nullptr) {
    return nullptr;
  }
  Collider* volume = trigger_volume(*object);
  if (volume == nullptr) {
    h.error(path + " (" + object->path() + ") has no live trigger volume on its object or below it");
  }
  return volume;
}

// Upright, facing the horizontal part of `ahead` (identity when it has none).
Quat heading_of(Vec3 ahead) {
  ahead.y = 0.0F;
  return glm::length(ahead) > 1e-3F ? glm::angleAxis(std::atan2(ahead.x, ahead.z), kUp) : Quat(1.0F, 0.0F, 0.0F, 0.0F);
}

// How far a collider's shape reaches from its centre along a world direction (unit):
// half its depth that way.
float reach_along(const Collider& collider, const Vec3& direction) {
  const glm::mat4 m = collider.object().world_matrix();
  const Vec3 x{m[0]};
  const Vec3 y{m[1]};
  const Vec3 z{m[2]};
  const Vec3 scale{glm::length(x), glm::length(y), glm::length(z)};
  if (!(scale.x > 0.0F && scale.y > 0.0F && scale.z > 0.0F)) {
    return 0.0F;
  }
  const std::optional<Shape> shape = collider.make_shape(scale);
  if (!shape) {
    return 0.0F;
  }
  const glm::mat3 axes{x / scale.x, y / scale.y, z / scale.z};
  const Vec3 d = glm::transpose(axes) * direction;  // in the collider's frame
  if (const auto* box = std::get_if<BoxShape>(&*shape)) {
    return glm::dot(glm::abs(d), box->half_extents);
  }
  if (const auto* sphere = std::get_if<SphereShape>(&*shape)) {
    return sphere->radius;
  }
  if (const auto* capsule = std::get_if<CapsuleShape>(&*shape)) {
    return capsule->radius + std::abs(d.y) * std::max(0.0F, capsule->height * 0.5F - capsule->radius);
  }
  if (const auto* cylinder = std::get_if<CylinderShape>(&*shape)) {
    return cylinder->radius * glm::length(Vec2(d.x, d.z)) + std::abs(d.y) * cylinder->height * 0.5F;
  }
  // A mesh: its vertices about the object's origin.
  float reach = 0.0F;
  for (const Vec3& v : std::get<MeshShape>(*shape).vertices) {
    reach = std::max(reach, std::abs(glm::dot(v, d)));
  }
  return reach;
}

// How far the vehicle's solid colliders reach behind its object's position along a
// world direction (unit), as a positive distance.
float reach_behind(const VehicleController& vehicle, const Vec3& direction) {
  const Vec3 origin = vehicle.object().position();
  float behind = 0.0F;
  for (Collider* c : vehicle.object().get_components_in_children<Collider>(false)) {
    if (c->active_and_enabled() && !c->trigger()) {
      behind = std::max(behind, reach_along(*c, direction) - glm::dot(c->world_center() - origin, direction));
    }
  }
  return behind;
}

// Sets the vehicle down at rest, released (not kinematic), upright with `rotation`, on
// the ground under `point` (cast from a metre above it), or at `point` with no ground.
void set_down(VehicleController& vehicle, RigidBody& body, const Vec3& point, const Quat& rotation) {
  Vec3 at = point;
  if (PhysicsSystem* physics = PhysicsSystem::of(vehicle.object())) {
    const RaycastHit ground = physics->line_cast(point + kUp, point - Vec3(0.0F, 50.0F, 0.0F), kAllLayers, &body);
    if (ground.hit) {
      at.y = ground.point.y + kDropHeight;
    }
  }
  body.set_kinematic(false);
  body.teleport(at, rotation);
  body.set_velocity(Vec3(0.0F));
  body.set_angular_velocity(Vec3(0.0F));
}

void place_player(Harness& h, const Args& args) {
  if (!h.expect_args(args, 1, 1, "place-player PATH")) {
    return;
  }
  const Collider* volume = volume_at(h, args[0].text);
  if (volume == nullptr) {
    return;
  }
  VehicleController* vehicle = player(h);
  RigidBody* body = vehicle != nullptr ? body_of(h, *vehicle) : nullptr;
  if (body == nullptr) {
    return;
  }
  set_down(*vehicle, *body, volume->world_center(), heading_of(volume->object().forward()));
}

void teleport(Harness& h, const Args& args) {
  if (!h.expect_args(args, 3, 5, "teleport X Y Z [HEADING_DEGREES [ROLL_DEGREES]]")) {
    return;
  }
  std::array<float, 5> values{0.0F, 0.0F, 0.0F, 0.0F, 0.0F};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::optional<double> v = Harness::parse_number(args[i].text);
    if (!v) {
      h.error("teleport takes numbers (X Y Z, heading and roll in degrees), got " + args[i].text);
      return;
    }
    values[i] = float(*v);
  }
  VehicleController* vehicle = player(h);
  RigidBody* body = vehicle != nullptr ? body_of(h, *vehicle) : nullptr;
  if (body == nullptr) {
    return;
  }
  // A roll about the vehicle's own length lays it on its side (90) or roof (180); it is
  // let go from higher up, so it drops onto the ground instead of into it.
  const Quat rotation =
      glm::angleAxis(glm::radians(values[3]), kUp) * glm::angleAxis(glm::radians(values[4]), Vec3(0.0F, 0.0F, 1.0F));
  const float lift = values[4] != 0.0F ? kRolledDropHeight : 0.0F;
  set_down(*vehicle, *body, Vec3(values[0], values[1], values[2]), rotation);
  body->teleport(body->object().position() + Vec3(0.0F, lift, 0.0F), rotation);
}

// Holds the vehicle on the line through `on_line` along the horizontal unit `ahead`
// at `speed`: that velocity along the line, the vertical part the wheels and gravity
// give, and whatever turn and sideways drift a knock gave it taken back over
// kRecoverSeconds.
void hold(RigidBody& body, const Vec3& on_line, const Vec3& ahead, float speed) {
  constexpr float kRecoverSeconds = 0.25F;
  const SceneObject& object = body.object();
  const Vec3 right = glm::cross(kUp, ahead);
  const float drift = glm::dot(object.position() - on_line, right);
  Vec3 velocity = ahead * speed - right * (drift / kRecoverSeconds);
  velocity.y = body.velocity().y;
  body.set_velocity(velocity);
  const Vec3 facing = object.forward();
  const float turned = std::atan2(glm::dot(glm::cross(facing, ahead), kUp), glm::dot(facing, ahead));
  Vec3 spin = body.angular_velocity();
  spin.y = turned / kRecoverSeconds;
  body.set_angular_velocity(spin);
  body.wake_up();
}

void drive_through(Harness& h, const Args& args) {
  if (!h.expect_args(args, 2, 2, "drive-through PATH KMH")) {
    return;
  }
  const std::optional<double> kmh = Harness::parse_number(args[1].text);
  if (!kmh || *kmh <= 0.0 || *kmh > 500.0) {
    h.error("drive-through takes a speed above 0 and up to 500 km/h, got " + args[1].text);
    return;
  }
  const Collider* volume = volume_at(h, args[0].text);
  if (volume == nullptr) {
    return;
  }
  VehicleController* vehicle = player(h);
  RigidBody* body = vehicle != nullptr ? body_of(h, *vehicle) : nullptr;
  if (body == nullptr) {
    return;
  }
  if (body->kinematic()) {
    h.error("the player vehicle is frozen (kinematic); it cannot drive through " + args[0].text);
    return;
  }
  Runtime& rt = *h.runtime();
  if (rt.time_scale() <= 0.0) {
    h.error("drive-through: time is stopped (timescale 0)");
    return;
  }
  PhysicsSystem* physics = PhysicsSystem::of(vehicle->object());
  if (physics == nullptr) {
    h.error("drive-through: the game runs no physics service");
    return;
  }
  Vec3 ahead = volume->object().forward();
  ahead.y = 0.0F;
  if (glm::length(ahead) < 1e-3F) {
    h.error(args[0].text + ": the volume faces straight up or down; it has no approach line");
    return;
  }
  ahead = glm::normalize(ahead);
  // The approach line runs along the volume object's forward axis through the volume's
  // centre; the box is symmetric about it, so the near and far sides are equally far.
  const Vec3 centre = volume->world_center();
  const float half_depth = reach_along(*volume, ahead);
  set_down(*vehicle, *body, centre - ahead * (half_depth + kApproach), heading_of(ahead));
  const float behind = reach_behind(*vehicle, ahead);
  const float speed = float(*kmh) * kKmh;
  // The vehicle has left once its rearmost point is past the far side: from then on
  // no collider of it overlaps the volume, and the next physics step sends the exits.
  auto past_far_side = [&] {
    return glm::dot(vehicle->object().position() - centre, ahead) - behind > half_depth + 0.01F;
  };
  const float distance = kApproach + 2.0F * half_depth + 2.0F * behind;
  const double bound_seconds = 3.0 * distance / speed + 10.0;
  const auto bound_frames = static_cast<long>(bound_seconds / (Harness::kFrameSeconds * rt.time_scale())) + 1;
  std::optional<std::uint64_t> left_at_step;
  for (long frame = 0; frame < bound_frames; ++frame) {
    if (!VehicleController::player || VehicleController::player.get() != vehicle || vehicle->body() != body) {
      h.error("drive-through: the player vehicle went away while driving through " + args[0].text);
      return;
    }
    if (left_at_step && physics->step_count() > *left_at_step) {
      body->set_velocity(Vec3(0.0F));
      body->set_angular_velocity(Vec3(0.0F));
      return;
    }
    if (!left_at_step && past_far_side()) {
      left_at_step = physics->step_count();
    }
    if (body->kinematic()) {
      h.error("drive-through: the player vehicle was frozen while driving through " + args[0].text);
      return;
    }
    hold(*body, centre, ahead, speed);
    h.advance_frames(1);
  }
  const Vec3 at = vehicle->object().position();
  h.error("drive-through: the player vehicle did not get through " + args[0].text + " within " +
          std::to_string(int(bound_seconds)) + " s (it is at " + describe_value(at.x) + " " + describe_value(at.y) +
          " " + describe_value(at.z) + ")");
  body->set_velocity(Vec3(0.0F));
  body->set_angular_velocity(Vec3(0.0F));
}

void set_speed(Harness& h, const Args& args) {
  if (!h.expect_args(args, 1, 1, "speed KMH")) {
    return;
  }
  constexpr double kMaxKmh = 1000.0;
  const std::optional<double> kmh = Harness::parse_number(args[0].text);
  if (!kmh || std::abs(*kmh) > kMaxKmh) {
    h.error("speed takes a number of km/h from -1000 to 1000, got " + args[0].text);
    return;
  }
  VehicleController* vehicle = player(h);
  if (vehicle == nullptr) {
    return;
  }
  RigidBody* body = body_of(h, *vehicle);
  if (body == nullptr) {
    return;
  }
  if (body->kinematic()) {
    h.error("the player vehicle is frozen (kinematic); it takes no speed");
    return;
  }
  body->set_velocity(vehicle->object().forward() * (float(*kmh) * kKmh));
  body->wake_up();
}

void hold_axis(Harness& h, const Args& args) {
  if (!h.expect_args(args, 2, 2, "axis NAME VALUE")) {
    return;
  }
  const std::optional<double> value = Harness::parse_number(args[1].text);
  if (!value) {
    h.error("axis takes a number, got " + args[1].text);
    return;
  }
  Runtime* rt = h.started();
  if (rt == nullptr) {
    return;
  }
  rt->input().set_axis(args[0].text, float(*value));
}

// The dashboard's number, or nullopt after reporting why there is none.
std::optional<std::int64_t> dashboard_speed(Harness& h, std::string& shown) {
  if (h.started() == nullptr) {
    return std::nullopt;
  }
  const Dashboard* dashboard = Dashboard::instance.get();
  const Text* text = dashboard != nullptr ? dashboard->text() : nullptr;
  if (text == nullptr) {
    h.error("there is no dashboard speed label in the scene");
    return std::nullopt;
  }
  shown = text->text;
  const std::optional<std::int64_t> value = Harness::parse_integer(shown);
  if (!value) {
    h.error("the dashboard shows \"" + shown + "\", not a whole number");
  }
  return value;
}

void expect_speed(Harness& h, const Args& args, Compare compare) {
  const char* usage = compare == Compare::AtLeast  ? "expect speed-at-least KMH"
                      : compare == Compare::AtMost ? "expect speed-at-most KMH"
                                                   : "expect speed KMH";
  if (!h.expect_args(args, 1, 1, usage)) {
    return;
  }
  const std::optional<std::int64_t> wanted = Harness::parse_integer(args[0].text);
  if (!wanted) {
    h.error("expected a whole number of km/h, got " + args[0].text);
    return;
  }
  std::string shown;
  const std::optional<std::int64_t> speed = dashboard_speed(h, shown);
  if (!speed) {
    return;
  }
  const bool ok = compare == Compare::AtLeast  ? *speed >= *wanted
                  : compare == Compare::AtMost ? *speed <= *wanted
                                               : *speed == *wanted;
  const char* expected = compare == Compare::AtLeast  ? ", expected at least "
                         : compare == Compare::AtMost ? ", expected at most "
                                                      : ", expected ";
  ok ? h.pass() : h.fail("dashboard speed " + shown + expected + args[0].text);
}

}  // namespace

void add_driving_commands(Harness& harness) {
  harness.add_command("place-player", place_player);
  harness.add_command("drive-through", drive_through);
  harness.add_command("teleport", teleport);
  harness.add_command("speed", set_speed);
  harness.add_command("axis", hold_axis);
  harness.add_command("expect speed", [](Harness& h, const Args& args) { expect_speed(h, args, Compare::Exactly); });
  harness.add_command("expect speed-at-least",
                      [](Harness& h, const Args& args) { expect_speed(h, args, Compare::AtLeast); });
  harness.add_command("expect speed-at-most",
                      [](Harness& h, const Args& args) { expect_speed(h, args, Compare::AtMost); });
}

}  // namespace tr
