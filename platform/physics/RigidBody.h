#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// A rigid body on a scene object. Dynamic bodies are moved by the physics world;
// kinematic ones stay where the game puts them ("frozen"), and clearing the flag
// releases them. Without a physics world the body simply keeps its pose.
class RigidBody final : public ComponentOf<RigidBody> {
 public:
  static void describe(Describe<RigidBody>& d);

  [[nodiscard]] bool kinematic() const { return kinematic_; }
  void set_kinematic(bool kinematic);
  [[nodiscard]] const Vec3& velocity() const { return velocity_; }
  void set_velocity(const Vec3& velocity) { velocity_ = velocity; }
  [[nodiscard]] const Vec3& angular_velocity() const { return angular_velocity_; }
  void set_angular_velocity(const Vec3& velocity) { angular_velocity_ = velocity; }

  float mass = 1.0F;

 private:
  bool kinematic_ = false;
  Vec3 velocity_{0.0F};
  Vec3 angular_velocity_{0.0F};
};

}  // namespace tr
