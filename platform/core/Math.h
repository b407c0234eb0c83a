#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tr {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

// Linear RGBA, each channel 0..1.
struct Color {
  float r = 1.0F;
  float g = 1.0F;
  float b = 1.0F;
  float a = 1.0F;

  friend bool operator==(const Color&, const Color&) = default;

  static constexpr Color white() { return {1.0F, 1.0F, 1.0F, 1.0F}; }
  static constexpr Color black() { return {0.0F, 0.0F, 0.0F, 1.0F}; }
  // The highlight colour of chosen option buttons.
  static constexpr Color yellow() { return {1.0F, 0.9215686F, 0.0156863F, 1.0F}; }
};

// Rotation from euler angles in degrees, applied as roll about Z, then pitch about X,
// then yaw about Y (so yaw turns the object on the ground plane whatever its pitch).
[[nodiscard]] Quat quat_from_euler_degrees(const Vec3& degrees);
// Inverse of quat_from_euler_degrees; angles in [0, 360).
[[nodiscard]] Vec3 euler_degrees_from_quat(const Quat& rotation);

}  // namespace tr
