#pragma once

#include <algorithm>

#include "platform/core/Math.h"

namespace tr {

// An axis-aligned rectangle: (x, y) is its lower corner, width and height extend it
// towards +x and +y. Used for screen areas (pixels, origin at the bottom-left corner of
// the screen), sprite areas (texture pixels, row 0 at the bottom) and texture
// coordinates (0..1).
struct Rect {
  float x = 0.0F;
  float y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;

  friend bool operator==(const Rect&, const Rect&) = default;

  [[nodiscard]] static Rect from_min_max(const Vec2& min, const Vec2& max) {
    return {min.x, min.y, max.x - min.x, max.y - min.y};
  }
  [[nodiscard]] Vec2 min() const { return {x, y}; }
  [[nodiscard]] Vec2 max() const { return {x + width, y + height}; }
  [[nodiscard]] Vec2 size() const { return {width, height}; }
  [[nodiscard]] Vec2 center() const { return {x + width * 0.5F, y + height * 0.5F}; }
  [[nodiscard]] bool empty() const { return width <= 0.0F || height <= 0.0F; }
  // Half-open: the lower edges belong to the rectangle, the upper ones do not, so two
  // rectangles that share an edge never both contain a point on it.
  [[nodiscard]] bool contains(const Vec2& p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  [[nodiscard]] Rect translated(const Vec2& by) const { return {x + by.x, y + by.y, width, height}; }
  // The overlap of two rectangles; empty (zero size) when they do not meet.
  [[nodiscard]] Rect intersection(const Rect& other) const {
    const Vec2 lo = glm::max(min(), other.min());
    const Vec2 hi = glm::max(lo, glm::min(max(), other.max()));
    return from_min_max(lo, hi);
  }
};

}  // namespace tr
