/*
 * Makes a vehicle model for a body on demand and drops it when the body, its world or the
 * description changes. Only model() makes one; current() and place_wheels() work with what the
 * last model() call left.
 */
#include "platform/vehicle/VehicleRig.h"

#include <utility>

#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"

namespace tr {

VehicleRig::VehicleRig(VehicleDescription description) : description_(std::move(description)) {}

VehicleRig::~VehicleRig() = default;

VehicleRig::VehicleRig(const VehicleRig& other) : description_(other.description_) {}

VehicleModel* VehicleRig::model(RigidBody& body) {
  if (!body.ensure_registered()) {
    reset();
    return nullptr;
  }
  PhysicsWorld* world = body.world();
  // A model belongs to one world and one body id, so a change in either, or a detached model,
  // forces a new one below.
  if (model_ != nullptr && (world_ != world || body_ != body.id() || !model_->attached())) {
    reset();
  }
  if (model_ == nullptr) {
    body.set_center_of_mass(description_.center_of_mass);
    model_ = std::make_unique<VehicleModel>(*world, body.id(), description_);
    world_ = world;
    body_ = body.id();
  }
  return model_.get();
}

VehicleModel* VehicleRig::current() const { return model_ != nullptr && model_->attached() ? model_.get() : nullptr; }

void VehicleRig::reset() {
  model_.reset();
  world_ = nullptr;
  body_ = {};
}

void VehicleRig::set_description(VehicleDescription description) {
  // The centre of mass reaches the body only when a model is made, so the old model must go before
  // a new description can take effect.
  reset();
  description_ = std::move(description);
}

void VehicleRig::place_wheels(const std::vector<Ref<SceneObject>>& wheels) const {
  const VehicleModel* model = current();
  if (model == nullptr) {
    return;
  }
  // With six objects and four wheels, the last two objects stay where they are.
  const std::size_t count = std::min(wheels.size(), model->wheel_count());
  for (std::size_t i = 0; i < count; ++i) {
    if (SceneObject* wheel = wheels[i].get()) {
      const WheelPose pose = model->wheel_pose(i);
      wheel->set_position(Vec3(pose.position));
      wheel->set_rotation(pose.rotation);
    }
  }
}

}  // namespace tr
