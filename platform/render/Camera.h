#pragma once

#include "platform/core/Reflection.h"

namespace tr {

class Runtime;

// A half-line: origin and unit direction.
struct Ray {
  Vec3 origin{0.0F};
  Vec3 direction{0.0F, 0.0F, 1.0F};
  [[nodiscard]] Vec3 at(float distance) const { return origin + direction * distance; }
};

// A perspective camera looking along its object's forward axis (+Z), with its right
// (+X) to the screen's right and its up (+Y) to the screen's top. Screen positions are
// in pixels with the origin at the bottom-left corner of the screen. The scene is seen
// through the active camera: the enabled one with the highest `depth`.
class Camera final : public ComponentOf<Camera> {
 public:
  static void describe(Describe<Camera>& d);

  // World to view space, in the renderer's convention (view space looks down -Z).
  [[nodiscard]] glm::mat4 view_matrix() const;
  // View to clip space for a screen of this width / height (depth -1..1).
  [[nodiscard]] glm::mat4 projection_matrix(float aspect) const;

  // The ray from the near plane through a pixel.
  [[nodiscard]] Ray screen_to_world_ray(const Vec2& pixel, const Vec2& screen_size) const;
  // The world point at pixel (x, y) and `z` world units in front of the camera
  // (measured along its forward axis, as depth is).
  [[nodiscard]] Vec3 screen_to_world_point(const Vec3& screen, const Vec2& screen_size) const;
  // The pixel a world point lands on, with z its depth in front of the camera
  // (negative when the point is behind it; x and y then mean nothing).
  [[nodiscard]] Vec3 world_to_screen(const Vec3& world, const Vec2& screen_size) const;

  float field_of_view = 60.0F;  // vertical, degrees
  float near_clip = 0.3F;
  float far_clip = 1000.0F;
  std::int32_t depth = 0;                              // priority among enabled cameras; the highest is active
  Color background = Color{0.19F, 0.3F, 0.47F, 1.0F};  // clear colour where no sky is drawn

 private:
  // Direction in the camera's own axes through a pixel, with z = 1.
  [[nodiscard]] Vec3 local_direction(const Vec2& pixel, const Vec2& screen_size) const;
};

// The camera the scene is seen through: among enabled cameras on active objects, the
// one with the highest depth (the first in scene order on a tie); null when none.
[[nodiscard]] Camera* active_camera(const Runtime& runtime);

}  // namespace tr
