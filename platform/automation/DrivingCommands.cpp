#include "platform/automation/DrivingCommands.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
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

void place_player(Harness& h, const Args& args) {
  if (!h.expect_args(args, 1, 1, "place-player SELECTOR")) {
    return;
  }
  Component* target = h.select(args[0].text);
  if (target == nullptr) {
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
  const Collider* volume = trigger_volume(target->object());
  if (volume == nullptr) {
    h.error(args[0].text + " has no live trigger volume on its object or below it");
    return;
  }
  const Vec3 centre = volume->world_center();
  Vec3 ahead = volume->object().forward();
  ahead.y = 0.0F;
  const Quat upright = glm::length(ahead) > 1e-3F
                           ? glm::angleAxis(std::atan2(ahead.x, ahead.z), Vec3(0.0F, 1.0F, 0.0F))
                           : Quat(1.0F, 0.0F, 0.0F, 0.0F);
  Vec3 at = centre;
  if (PhysicsSystem* physics = PhysicsSystem::of(vehicle->object())) {
    const RaycastHit ground =
        physics->line_cast(centre + Vec3(0.0F, 1.0F, 0.0F), centre - Vec3(0.0F, 50.0F, 0.0F), kAllLayers, body);
    if (ground.hit) {
      at.y = ground.point.y + kDropHeight;
    }
  }
  body->set_kinematic(false);
  body->teleport(at, upright);
  body->set_velocity(Vec3(0.0F));
  body->set_angular_velocity(Vec3(0.0F));
}

void set_speed(Harness& h, const Args& args) {
  if (!h.expect_args(args, 1, 1, "speed KMH")) {
    return;
  }
  const std::optional<double> kmh = Harness::parse_number(args[0].text);
  if (!kmh) {
    h.error("speed takes a number of km/h, got " + args[0].text);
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

void expect_speed(Harness& h, const Args& args, bool at_least) {
  if (!h.expect_args(args, 1, 1, at_least ? "expect speed-at-least KMH" : "expect speed KMH")) {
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
  if (at_least ? *speed >= *wanted : *speed == *wanted) {
    h.pass();
  } else {
    h.fail("dashboard speed " + shown + (at_least ? ", expected at least " : ", expected ") + args[0].text);
  }
}

}  // namespace

void add_driving_commands(Harness& harness) {
  harness.add_command("place-player", place_player);
  harness.add_command("speed", set_speed);
  harness.add_command("axis", hold_axis);
  harness.add_command("expect speed", [](Harness& h, const Args& args) { expect_speed(h, args, false); });
  harness.add_command("expect speed-at-least", [](Harness& h, const Args& args) { expect_speed(h, args, true); });
}

}  // namespace tr
