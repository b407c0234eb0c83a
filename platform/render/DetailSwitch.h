#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>

#include "platform/render/LevelOfDetail.h"
#include "platform/render/PrimitiveMeshes.h"

namespace tr {

// A rectangle of whole pixels on the window, rows counted from the top as image files
// store them: x0..x1 and y0..y1 half-open. Empty when it covers no pixel.
struct PixelBox {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;

  friend bool operator==(const PixelBox&, const PixelBox&) = default;
  [[nodiscard]] bool empty() const { return x1 <= x0 || y1 <= y0; }
  [[nodiscard]] int area() const { return empty() ? 0 : (x1 - x0) * (y1 - y0); }
  [[nodiscard]] bool overlaps(const PixelBox& other) const {
    return !empty() && !other.empty() && x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
  }
};

// One instance that was drawn in the frame before at another form than in this one:
// another mesh of its round shape, or drawn after it was dropped (or the reverse). The
// renderer lists them per frame when asked, so a capture of a drive can be checked for
// switches that show.
struct DetailSwitch {
  std::string name;  // the instance's scene object
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  DrawDetail from = DrawDetail::Full;
  DrawDetail to = DrawDetail::Full;
  PixelBox box;  // where its bounding sphere lies on the window

  // Whether going from `from` to `to` changes what is drawn for a `mesh`: only the
  // round shapes have meshes of other detail, and every shape may be dropped.
  [[nodiscard]] static bool changes_drawing(PrimitiveMesh mesh, DrawDetail from, DrawDetail to);

  // The window pixels a sphere of `radius` round `center` may cover through
  // `view_proj`, on a window of `width` × `height`: the box round the projected corners
  // of the cube that holds the sphere, clipped to the window. A sphere reaching behind
  // the eye may cover anything: the whole window.
  [[nodiscard]] static PixelBox screen_box(const glm::vec3& center, float radius, const glm::mat4& view_proj, int width,
                                           int height);
};

}  // namespace tr
