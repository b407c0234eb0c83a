#include "world/ZombieFigure.h"

#include <algorithm>

#include "platform/physics/RigidBody.h"

namespace tr {

void ZombieFigure::describe(Describe<ZombieFigure>& d) {
  d.name("ZombieFigure");
  d.field("hitSpeed", &ZombieFigure::hitSpeed);
  d.field("liftPerSpeed", &ZombieFigure::liftPerSpeed);
  d.field("maxLiftShare", &ZombieFigure::maxLiftShare);
  d.field("spinPerSpeed", &ZombieFigure::spinPerSpeed);
  d.field("thrown", &ZombieFigure::thrown);
}

void ZombieFigure::on_physics_step() {
  RigidBody* body = object().get_component<RigidBody>();
  if (body == nullptr || thrown) {
    return;
  }
  // The velocity the last step left; the hit shows as the change since.
  const Vec3 velocity = body->velocity();
  const Vec3 jump(velocity.x - last_velocity_.x, 0.0F, velocity.z - last_velocity_.z);
  last_velocity_ = velocity;
  const float speed = glm::length(jump);
  if (speed < hitSpeed) {
    return;
  }
  thrown = true;
  const Vec3 up(0.0F, 1.0F, 0.0F);
  const Vec3 along = jump / speed;
  const float lift = std::min(maxLiftShare, speed * liftPerSpeed) * speed;
  body->set_velocity(velocity + up * lift);
  // Turning about up x along moves the head along the hit: the figure tips over
  // backwards as it flies.
  body->set_angular_velocity(body->angular_velocity() + glm::cross(up, along) * (spinPerSpeed * speed));
  body->wake_up();
}

}  // namespace tr
