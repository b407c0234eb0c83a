#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/render/Rect.h"
#include "platform/render/Texture.h"

namespace tr {

// Paints the vehicle body with a brush in the garage.
//
// Its colour picker is two fixed screen rectangles (x, y, width, height in pixels from
// the top-left corner): a saturation/brightness square and a hue bar beside it. A
// pointer at p (pixels from the bottom-left corner) is tested at q = (p.x, Y) with
// Y = p.y - screen height + 2 × square.y + square.height: the pointer's height
// reflected into the picker's frame, growing upwards. The functions below are that
// arithmetic; the component applies them while the pointer is held.
class BrushPaint final : public ComponentOf<BrushPaint> {
 public:
  static void describe(Describe<BrushPaint>& d);

  // A texture handed over by another screen before the painter's scene starts, for the
  // painter to put on the body when it starts; empty: the body keeps its own texture.
  // A weak reference: it reads empty once the texture has been freed.
  static Ref<Texture> paintedTexture;

  // The picker's layout as the painter sets it at start.
  // Rect::contains is the picker's test: x <= q.x < x + width, y <= q.y < y + height.
  static constexpr Rect kSquare{20.0F, 20.0F, 100.0F, 100.0F};
  static constexpr Rect kHueBar{kSquare.x + kSquare.width + 12.0F, kSquare.y, 20.0F, kSquare.height};

  // The picker coordinate Y of a pointer height.
  [[nodiscard]] static float picker_y(float pointer_y, float screen_height, const Rect& square = kSquare);
  // The hue picked at Y on the bar: six zones bounded by fractions of the bar's bottom
  // edge coordinate M = y + height (not of its height), so with the bar at 20..120 the
  // first zone is empty. Outside the zones: nothing.
  [[nodiscard]] static std::optional<Color> hue_at(float y, const Rect& bar = kHueBar);
  // RR (1 at the square's left edge, 0 at its right) and HH (0 at its bottom, 1 at its
  // top) of a pick at (x, Y).
  [[nodiscard]] static Vec2 square_pick(float x, float y, const Rect& square = kSquare);
  // The paint colour of a hue and a square pick: each component lerp(hue - (1 - HH),
  // HH, RR) with RR clamped to 0..1, not clamped afterwards (it may fall below 0).
  [[nodiscard]] static Color paint_color(const Color& hue, float rr, float hh, float alpha);
  // The brush texture of `index`, or none (logged once per painter) when the index is
  // outside the list or the list is empty: nothing is stamped then.
  [[nodiscard]] Texture* brush_at(std::int32_t index) const;

  std::vector<Ref<Texture>> brush;
  std::int32_t BrushInt = 0;

 private:
  mutable bool logged_bad_brush_ = false;
};

}  // namespace tr
