#pragma once

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// For the physics layer's .cpp files only: values between the runtime's glm types and
// the engine's. The world runs in the engine's double-precision build (see
// CMakeLists.txt), so positions keep their detail both ways.

namespace tr {

inline btVector3 to_bt(const glm::dvec3& v) { return {btScalar(v.x), btScalar(v.y), btScalar(v.z)}; }
inline btVector3 to_bt(const glm::vec3& v) { return {btScalar(v.x), btScalar(v.y), btScalar(v.z)}; }
inline btQuaternion to_bt(const glm::quat& q) { return {btScalar(q.x), btScalar(q.y), btScalar(q.z), btScalar(q.w)}; }
inline glm::dvec3 to_dvec3(const btVector3& v) { return {double(v.x()), double(v.y()), double(v.z())}; }
inline glm::vec3 to_vec3(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline glm::quat to_quat(const btQuaternion& q) { return {float(q.w()), float(q.x()), float(q.y()), float(q.z())}; }

inline bool is_finite(const glm::dvec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool is_finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace tr
