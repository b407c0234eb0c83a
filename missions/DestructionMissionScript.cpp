#include "missions/DestructionMissionScript.h"

#include "platform/physics/RigidBody.h"

namespace tr {

Instance<DestructionMissionScript> DestructionMissionScript::instance;

void DestructionMissionScript::describe(Describe<DestructionMissionScript>& d) {
  d.name("DestructionMissionScript");
  d.field("playerCarTransform", &DestructionMissionScript::playerCarTransform);
}

void DestructionMissionScript::on_creation() {
  // The arena as built, before any of its bodies has moved.
  for (RigidBody* body : object().get_components_in_children<RigidBody>(true)) {
    start_poses_.push_back({body, body->object().position(), body->object().rotation()});
  }
}

void DestructionMissionScript::on_enabled() {
  instance = this;
  // The bodies are out of the physics world while the mission object is inactive and
  // join it again at the next step, from the pose set here.
  for (const StartPose& pose : start_poses_) {
    if (RigidBody* body = pose.body.get()) {
      body->object().set_position(pose.position);
      body->object().set_rotation(pose.rotation);
      body->set_velocity(Vec3(0.0F));
      body->set_angular_velocity(Vec3(0.0F));
    }
  }
}

}  // namespace tr
