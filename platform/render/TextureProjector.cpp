/*
 * Describes a projector's volume in two ways: as view and projection matrices, and as uv_at(),
 * which tests a single point directly. Both take the pose from the object's position and rotation
 * and leave out its scale, so a change to one has to be matched in the other.
 */
#include "platform/render/TextureProjector.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace tr {

void TextureProjector::describe(Describe<TextureProjector>& d) {
  d.name("TextureProjector");
  d.field("material", &TextureProjector::material);
  d.field("orthographic", &TextureProjector::orthographic);
  d.field("orthographic_size", &TextureProjector::orthographic_size);
  d.field("field_of_view", &TextureProjector::field_of_view);
  d.field("aspect_ratio", &TextureProjector::aspect_ratio);
  d.field("near_clip", &TextureProjector::near_clip);
  d.field("far_clip", &TextureProjector::far_clip);
}

glm::mat4 TextureProjector::view_matrix() const {
  const glm::mat4 pose = glm::translate(glm::mat4(1.0F), object().position()) * glm::mat4_cast(object().rotation());
  // The object faces its own +z, while the projection expects a view looking along -z, so z is
  // flipped after the move into object space.
  return glm::scale(glm::mat4(1.0F), Vec3(1.0F, 1.0F, -1.0F)) * glm::inverse(pose);
}

glm::mat4 TextureProjector::projection_matrix() const {
  const float aspect = aspect_ratio > 0.0F ? aspect_ratio : 1.0F;
  if (orthographic) {
    const float h = orthographic_size;
    return glm::ortho(-h * aspect, h * aspect, -h, h, near_clip, far_clip);
  }
  return glm::perspective(glm::radians(field_of_view), aspect, near_clip, far_clip);
}

std::optional<Vec2> TextureProjector::uv_at(const Vec3& world) const {
  const Vec3 local = glm::inverse(object().rotation()) * (world - object().position());
  if (local.z < near_clip || local.z > far_clip) {
    return std::nullopt;
  }
  const float aspect = aspect_ratio > 0.0F ? aspect_ratio : 1.0F;
  float half_h = orthographic_size;
  if (!orthographic) {
    // The area widens with distance: at 90 degrees, a point 2 units ahead gets a half height of 2.
    half_h = local.z * std::tan(glm::radians(field_of_view) * 0.5F);
  }
  // Written as a negation so that NaN is turned away along with zero and negative heights, before
  // the divisions below.
  if (!(half_h > 0.0F)) {
    return std::nullopt;
  }
  // Maps -1..1 across the area to 0..1. With half_h 1 and aspect 2, local.x = 1 gives u = 0.75.
  const Vec2 uv{(local.x / (half_h * aspect) + 1.0F) * 0.5F, (local.y / half_h + 1.0F) * 0.5F};
  if (uv.x < 0.0F || uv.x > 1.0F || uv.y < 0.0F || uv.y > 1.0F) {
    return std::nullopt;
  }
  return uv;
}

}  // namespace tr
