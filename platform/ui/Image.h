#pragma once

#include <vector>

#include "platform/core/Reflection.h"
#include "platform/render/Rect.h"
#include "platform/render/Sprite.h"

namespace tr {

enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial = 3 };

// Where a partial fill starts, by fill method:
//   Horizontal: 0 left edge, 1 right edge;
//   Vertical:   0 bottom edge, 1 top edge;
//   Radial:     0 bottom, 1 right, 2 top, 3 left (the sweep starts pointing there).
enum class FillOrigin { Bottom = 0, Right = 1, Top = 2, Left = 3 };

// The visible part of an image as a triangle fan: triangles (p0, pi, pi+1). Positions
// are screen pixels; uvs are texture coordinates of the image's sprite at each point.
struct FillShape {
  std::vector<Vec2> points;
  std::vector<Vec2> uvs;
  [[nodiscard]] bool empty() const { return points.size() < 3; }
};

// A UI image: a sprite (or a plain rectangle without one) tinted by `color`, drawn in
// its object's UI rectangle. With a fill method only the fill_amount share (0..1) of it
// shows: a bar growing from one edge, or a pie sweeping from fill_origin (the radial
// sweep is measured on the unit square, so 1/8 reaches a corner of any rectangle). An
// image with raycast_target takes pointer presses, so buttons beneath it do not get
// them; an image inside a button passes them to the button.
class Image final : public ComponentOf<Image> {
 public:
  static void describe(Describe<Image>& d);

  [[nodiscard]] float fill_amount() const { return fill_amount_; }
  // Kept inside 0..1 (NaN reads as 0).
  void set_fill_amount(float amount);

  // The visible shape inside `rect`, or inside the object's laid-out rectangle.
  [[nodiscard]] FillShape fill_shape(const Rect& rect) const;
  [[nodiscard]] FillShape fill_shape() const;

  Ref<Sprite> sprite;
  Color color = Color::white();
  FillMethod fill_method = FillMethod::None;
  // Horizontal/Vertical use 0 and 1 as listed at FillOrigin; Radial uses all four.
  std::int32_t fill_origin = 0;
  bool fill_clockwise = true;
  bool raycast_target = true;

 private:
  float fill_amount_ = 1.0F;
};

}  // namespace tr
