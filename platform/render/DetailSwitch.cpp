/*
 * Tells whether a change of detail alters what is drawn, and bounds where on the window it would
 * show. Both functions are stateless and work from their arguments alone.
 */
#include "platform/render/DetailSwitch.h"

#include <algorithm>
#include <cmath>

namespace tr {

bool DetailSwitch::changes_drawing(PrimitiveMesh mesh, DrawDetail from, DrawDetail to) {
  if (from == to) {
    return false;
  }
  // Must come before the mesh comparison: mesh_detail maps Hidden to Far, so Far to Hidden would
  // otherwise count as no change.
  if (from == DrawDetail::Hidden || to == DrawDetail::Hidden) {
    return true;
  }
  const bool round = mesh == PrimitiveMesh::Cylinder || mesh == PrimitiveMesh::Sphere;
  return round && LevelOfDetail::mesh_detail(from) != LevelOfDetail::mesh_detail(to);
}

PixelBox DetailSwitch::screen_box(const glm::vec3& center, float radius, const glm::mat4& view_proj, int width,
                                  int height) {
  const PixelBox window{0, 0, std::max(0, width), std::max(0, height)};
  float min_x = 1.0F;
  float min_y = 1.0F;
  float max_x = -1.0F;
  float max_y = -1.0F;
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 offset((corner & 1) != 0 ? radius : -radius, (corner & 2) != 0 ? radius : -radius,
                           (corner & 4) != 0 ? radius : -radius);
    const glm::vec4 clip = view_proj * glm::vec4(center + offset, 1.0F);
    // Dividing by a w near zero or below would blow up or mirror the corner, so one such corner
    // ends the search for a tighter box.
    if (clip.w <= 1e-6F) {
      return window;
    }
    const float x = clip.x / clip.w;
    const float y = clip.y / clip.w;
    min_x = corner == 0 ? x : std::min(min_x, x);
    max_x = corner == 0 ? x : std::max(max_x, x);
    min_y = corner == 0 ? y : std::min(min_y, y);
    max_y = corner == 0 ? y : std::max(max_y, y);
  }
  // Normalised device coordinates to pixels, the rows from the top; a pixel the
  // box touches at all is in it.
  const auto px = [&](float ndc) { return (ndc * 0.5F + 0.5F) * static_cast<float>(width); };
  // Rows run against NDC y: at height 600, y = 1 gives row 0 and y = -1 gives 600. Hence max_y
  // sets y0 below.
  const auto row = [&](float ndc) { return (0.5F - ndc * 0.5F) * static_cast<float>(height); };
  // Clamps while still in float, because converting a float outside int's range is undefined.
  const auto clamp_to = [](float v, int most) {
    return static_cast<int>(std::clamp(v, 0.0F, static_cast<float>(most)));
  };
  PixelBox box;
  box.x0 = clamp_to(std::floor(px(min_x)), window.x1);
  box.x1 = clamp_to(std::ceil(px(max_x)), window.x1);
  box.y0 = clamp_to(std::floor(row(max_y)), window.y1);
  box.y1 = clamp_to(std::ceil(row(min_y)), window.y1);
  // A box wholly off the window collapses onto its edge; returning zeros makes every empty result
  // compare equal.
  if (box.empty()) {
    return PixelBox{};
  }
  return box;
}

}  // namespace tr
