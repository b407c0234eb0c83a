#pragma once

#include "platform/core/Reflection.h"
#include "platform/render/Rect.h"
#include "platform/ui/UiRect.h"

namespace tr {

// A scrolling viewport: its object's UI rectangle shows part of `content` (a UI
// element that must be a direct child of the viewport), moved by offset() in canvas
// units. Dragging a pointer that went down inside the viewport moves the content with
// it (once the pointer has moved past the drag threshold, which also cancels a button
// press under it); the wheel moves it wheel_step units a notch. The offset is kept so
// the content never leaves a gap at the viewport's edges; content smaller than the
// viewport does not scroll. What lies outside the viewport is clipped, for drawing
// and for presses.
class ScrollContent final : public ComponentOf<ScrollContent> {
 public:
  static void describe(Describe<ScrollContent>& d);

  [[nodiscard]] const Vec2& offset() const { return offset_; }
  void set_offset(const Vec2& offset);
  // Moves the content by `delta` canvas units (positive y moves it up).
  void scroll_by(const Vec2& delta);
  // Wheel notches: positive (away from the user) moves a vertical list down, towards
  // its top, and a horizontal one to the right, towards its start.
  void scroll_wheel(float notches);

  // The offset range from the last layout.
  [[nodiscard]] const Vec2& min_offset() const { return min_offset_; }
  [[nodiscard]] const Vec2& max_offset() const { return max_offset_; }

  Ref<UiRect> content;
  bool horizontal = false;
  bool vertical = true;
  float wheel_step = 40.0F;

 private:
  friend class UiSystem;
  // Called by the layout with the viewport and the unmoved content rectangles.
  void update_limits(const Rect& viewport, const Rect& content_rect, float scale);
  [[nodiscard]] Vec2 limited(const Vec2& offset) const;

  Vec2 offset_{0.0F};
  Vec2 min_offset_{0.0F};
  Vec2 max_offset_{0.0F};
  bool limits_known_ = false;
};

}  // namespace tr
