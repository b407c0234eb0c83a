#pragma once

#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/physics/VehicleModel.h"

namespace tr {

class PhysicsWorld;
class RigidBody;
class SceneObject;

// Keeps a raycast vehicle model on a RigidBody for the components that drive one (the
// player's controller, traffic cars): the model is made when the body is in a physics
// world and made again whenever the body rejoins one (re-enabled, scene change), with
// the description's low centre of mass set on the body. Wheel objects are placed at the
// model's wheels.
class VehicleRig {
 public:
  explicit VehicleRig(VehicleDescription description = VehicleDescription::truck());
  ~VehicleRig();
  // A copy (template copy) has no model of its own until it is asked for one.
  VehicleRig(const VehicleRig& other);
  VehicleRig& operator=(const VehicleRig&) = delete;

  // The model on `body` as it is in the world now; null while the body is in none.
  VehicleModel* model(RigidBody& body);
  // The model as last made, without making one; null when there is none or its body
  // has gone.
  [[nodiscard]] VehicleModel* current() const;
  void reset();

  [[nodiscard]] const VehicleDescription& description() const { return description_; }
  void set_description(VehicleDescription description);

  // Puts each wheel object (in the description's wheel order; empty references are
  // skipped) at its wheel's centre, turned with the steering and the wheel's spin.
  void place_wheels(const std::vector<Ref<SceneObject>>& wheels) const;

 private:
  VehicleDescription description_;
  std::unique_ptr<VehicleModel> model_;
  const PhysicsWorld* world_ = nullptr;
  BodyId body_;
};

}  // namespace tr
