#include "platform/vehicle/DrivingCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"

namespace tr {

namespace {

// What may pull the camera in: walls, buildings and other vehicles; not people, thin
// street props (a lamp post or a trunk would only flick the view into the truck's back)
// or the invisible walls.
constexpr std::uint32_t kWallLayers =
    kAllLayers & ~(layer_bit(kPedestrianLayer) | layer_bit(kStreetPropLayer) | layer_bit(kBoundaryLayer));
constexpr float kClosest = 0.5F;

}  // namespace

void DrivingCamera::describe(Describe<DrivingCamera>& d) {
  d.name("DrivingCamera");
  d.field("target", &DrivingCamera::target);
  d.field("distance", &DrivingCamera::distance);
  d.field("height", &DrivingCamera::height);
  d.field("look_height", &DrivingCamera::look_height);
  d.field("follow_rate", &DrivingCamera::follow_rate);
  d.field("wall_margin", &DrivingCamera::wall_margin);
  d.field("clearance", &DrivingCamera::clearance);
}

void DrivingCamera::on_frame() {
  SceneObject* followed = target.get();
  if (followed == nullptr) {
    if (VehicleController* p = VehicleController::player.get()) {
      followed = &p->object();
    }
  }
  if (followed == nullptr) {
    return;
  }
  if (followed_.get() != followed) {
    followed_ = followed;
    placed_ = false;
  }
  Vec3 flat = followed->forward();
  flat.y = 0.0F;
  if (glm::length(flat) > 1e-3F) {
    heading_ = glm::normalize(flat);  // straight up or down keeps the last heading
  }
  const Vec3 base = followed->position();
  const Vec3 pivot = base + Vec3(0.0F, look_height, 0.0F);
  const Vec3 wanted = base - heading_ * distance + Vec3(0.0F, height, 0.0F);
  Vec3 place = wanted;
  if (placed_) {
    const double dt = Runtime::current().time().delta;
    const float blend = 1.0F - float(std::exp(-double(std::max(0.0F, follow_rate)) * dt));
    place = object().position() + (wanted - object().position()) * blend;
  }
  const Vec3 along = place - pivot;
  const float length = glm::length(along);
  PhysicsSystem* physics = PhysicsSystem::of(object());
  if (physics != nullptr && length > 1e-4F) {
    // Three lines, the middle one and one each side `clearance` out, so the edge of the
    // view does not slip into a car passing just beside the line.
    const Vec3 direction = along / length;
    Vec3 side = glm::cross(direction, Vec3(0.0F, 1.0F, 0.0F));
    side = glm::length(side) > 1e-4F ? glm::normalize(side) * clearance : Vec3(0.0F);
    const RigidBody* own = followed->get_component<RigidBody>();
    float reach = length;
    for (const Vec3& offset : {Vec3(0.0F), side, -side}) {
      const RaycastHit hit = physics->line_cast(pivot + offset * 0.25F, place + offset, kWallLayers, own);
      if (hit.hit) {
        reach = std::min(reach, std::max(kClosest, hit.distance - wall_margin));
      }
    }
    place = pivot + direction * reach;
  }
  object().set_position(place);
  object().look_at(pivot);
  placed_ = true;
}

}  // namespace tr
