#include "platform/traffic/Ragdoll.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/VehicleController.h"

namespace tr {

namespace {

// The ragdolls thrown and not yet removed, oldest first. Entries of a scene that went
// read null and are dropped as they are met.
std::vector<Ref<Ragdoll>>& live_ragdolls() {
  static std::vector<Ref<Ragdoll>> live;
  return live;
}

void prune() {
  std::erase_if(live_ragdolls(), [](const Ref<Ragdoll>& r) { return r.get() == nullptr; });
}

// Half the angle of the view cone a ragdoll counts as seen in: the camera's vertical
// field widened for a wide screen, with a margin.
constexpr float kSightCosine = 0.45F;

}  // namespace

void Ragdoll::describe(Describe<Ragdoll>& d) {
  d.name("Ragdoll");
  d.field("carry", &Ragdoll::carry);
  d.field("lift", &Ragdoll::lift);
  d.field("spin", &Ragdoll::spin);
  d.field("lifetime", &Ragdoll::lifetime);
  d.field("out_of_sight_after", &Ragdoll::out_of_sight_after);
  d.field("sight_distance", &Ragdoll::sight_distance);
}

std::size_t Ragdoll::live_count() {
  prune();
  return live_ragdolls().size();
}

Vec3 Ragdoll::centre() const {
  const std::vector<RigidBody*> parts = object().get_components_in_children<RigidBody>(false);
  if (parts.empty()) {
    return object().position();
  }
  Vec3 sum(0.0F);
  for (const RigidBody* part : parts) {
    sum += part->object().position();
  }
  return sum / static_cast<float>(parts.size());
}

void Ragdoll::on_start() {
  Vec3 push(0.0F);
  if (const VehicleController* vehicle = VehicleController::player.get()) {
    if (const RigidBody* hitter = vehicle->body()) {
      push = hitter->velocity() * carry;
    }
  }
  Vec3 axis = glm::cross(Vec3(0.0F, 1.0F, 0.0F), push);
  axis = glm::length(axis) > 1e-3F ? glm::normalize(axis) : object().right();
  const Vec3 omega = axis * spin;
  const Vec3 middle = centre();
  // One rigid motion for the whole body, so the joints start unstrained.
  for (RigidBody* part : object().get_components_in_children<RigidBody>(false)) {
    part->set_velocity(push + Vec3(0.0F, lift, 0.0F) + glm::cross(omega, part->object().position() - middle));
    part->set_angular_velocity(omega);
  }
  prune();
  std::vector<Ref<Ragdoll>>& live = live_ragdolls();
  live.emplace_back(this);
  counted_ = true;
  while (live.size() > kMaxLive) {
    Ragdoll* oldest = live.front().get();
    live.erase(live.begin());
    if (oldest != nullptr) {
      oldest->remove();
    }
  }
}

void Ragdoll::on_frame() {
  age_ += Runtime::current().time().delta;
  if (age_ >= lifetime || (age_ >= out_of_sight_after && !in_sight())) {
    remove();
  }
}

void Ragdoll::on_disabled() {
  if (counted_) {
    std::erase_if(live_ragdolls(), [this](const Ref<Ragdoll>& r) { return r.get() == nullptr || r.get() == this; });
    counted_ = false;
  }
}

bool Ragdoll::in_sight() const {
  const Camera* camera = active_camera(Runtime::current());
  if (camera == nullptr) {
    return true;
  }
  const Vec3 to = centre() - camera->object().position();
  const float distance = glm::length(to);
  if (distance > sight_distance) {
    return false;
  }
  return distance < 1.0F || glm::dot(camera->object().forward(), to / distance) >= kSightCosine;
}

void Ragdoll::remove() {
  on_disabled();
  if (!object().destroyed()) {
    Runtime::current().destroy(object());
  }
}

}  // namespace tr
