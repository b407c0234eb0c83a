/*
 * Converts between world space and screen pixels for a perspective camera, and picks the camera in
 * use. Rendering goes through the view and projection matrices, while picking works straight from
 * the object's position and rotation plus the field of view. Both routes ignore object scale, so
 * they agree on where a point appears. Nothing is cached, so changes to the pose or fields count
 * from the next call.
 */
#include "platform/render/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Runtime.h"

namespace tr {

namespace {

float safe_aspect(const Vec2& screen_size) {
  return screen_size.x > 0.0F && screen_size.y > 0.0F ? screen_size.x / screen_size.y : 1.0F;
}

// The object's pose without its scale: cameras ignore scale.
glm::mat4 pose_matrix(const SceneObject& object) {
  return glm::translate(glm::mat4(1.0F), object.position()) * glm::mat4_cast(object.rotation());
}

}  // namespace

void Camera::describe(Describe<Camera>& d) {
  d.name("Camera");
  d.field("field_of_view", &Camera::field_of_view);
  d.field("near_clip", &Camera::near_clip);
  d.field("far_clip", &Camera::far_clip);
  d.field("depth", &Camera::depth);
  d.field("background", &Camera::background);
}

glm::mat4 Camera::view_matrix() const {
  // The object looks along +Z; view space looks along -Z, so flip Z after the inverse.
  return glm::scale(glm::mat4(1.0F), Vec3(1.0F, 1.0F, -1.0F)) * glm::inverse(pose_matrix(object()));
}

glm::mat4 Camera::projection_matrix(float aspect) const {
  const float a = aspect > 0.0F ? aspect : 1.0F;
  return glm::perspective(glm::radians(field_of_view), a, near_clip, far_clip);
}

// Since z is 1, scaling the result by a number gives a point at that depth. With a 60 degree field
// of view on a 1920x1080 screen, the top-right corner (1920, 1080) gives about (1.026, 0.577, 1).
Vec3 Camera::local_direction(const Vec2& pixel, const Vec2& screen_size) const {
  const float w = screen_size.x > 0.0F ? screen_size.x : 1.0F;
  const float h = screen_size.y > 0.0F ? screen_size.y : 1.0F;
  const float tan_half = std::tan(glm::radians(field_of_view) * 0.5F);
  const float ndc_x = 2.0F * pixel.x / w - 1.0F;
  const float ndc_y = 2.0F * pixel.y / h - 1.0F;
  return {ndc_x * tan_half * safe_aspect(screen_size), ndc_y * tan_half, 1.0F};
}

Ray Camera::screen_to_world_ray(const Vec2& pixel, const Vec2& screen_size) const {
  const Vec3 local = local_direction(pixel, screen_size);
  const Quat rotation = object().rotation();
  Ray ray;
  ray.origin = object().position() + rotation * (local * near_clip);
  // Unit length makes Ray::at measure distance from the near plane along the ray, not depth from
  // the camera.
  ray.direction = glm::normalize(rotation * local);
  return ray;
}

Vec3 Camera::screen_to_world_point(const Vec3& screen, const Vec2& screen_size) const {
  const Vec3 local = local_direction(Vec2(screen.x, screen.y), screen_size);
  return object().position() + object().rotation() * (local * screen.z);
}

Vec3 Camera::world_to_screen(const Vec3& world, const Vec2& screen_size) const {
  const Vec3 local = glm::inverse(object().rotation()) * (world - object().position());
  // A point level with the camera has no projection; returning early avoids dividing by almost
  // zero.
  if (std::abs(local.z) < 1e-6F) {
    return {0.0F, 0.0F, local.z};
  }
  const float tan_half = std::tan(glm::radians(field_of_view) * 0.5F);
  const float ndc_x = local.x / (local.z * tan_half * safe_aspect(screen_size));
  const float ndc_y = local.y / (local.z * tan_half);
  return {(ndc_x + 1.0F) * 0.5F * screen_size.x, (ndc_y + 1.0F) * 0.5F * screen_size.y, local.z};
}

Camera* active_camera(const Runtime& runtime) {
  Camera* best = nullptr;
  for (SceneObject* root : runtime.all_roots()) {
    for (Camera* camera : root->get_components_in_children<Camera>(false)) {
      // The strict comparison keeps the first camera found when depths tie.
      if (camera->active_and_enabled() && (best == nullptr || camera->depth > best->depth)) {
        best = camera;
      }
    }
  }
  return best;
}

}  // namespace tr
