#include "platform/core/Math.h"

#include <cmath>

namespace tr {

namespace {

float wrap_degrees(float value) {
  float wrapped = std::fmod(value, 360.0F);
  if (wrapped < 0.0F) {
    wrapped += 360.0F;
  }
  // fmod can hand back 360 after rounding of a tiny negative value.
  return wrapped >= 360.0F ? 0.0F : wrapped;
}

}  // namespace

Quat quat_from_euler_degrees(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat yaw = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat pitch = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat roll = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return yaw * pitch * roll;
}

Vec3 euler_degrees_from_quat(const Quat& rotation) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  // m = Ry * Rx * Rz; column-major: m[col][row].
  const float sin_pitch = glm::clamp(-m[2][1], -1.0F, 1.0F);
  float pitch = std::asin(sin_pitch);
  float yaw = 0.0F;
  float roll = 0.0F;
  if (std::abs(sin_pitch) < 0.9999F) {
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold roll into yaw.
    yaw = std::atan2(-m[0][2], m[0][0]);
  }
  return {wrap_degrees(glm::degrees(pitch)), wrap_degrees(glm::degrees(yaw)), wrap_degrees(glm::degrees(roll))};
}

}  // namespace tr
