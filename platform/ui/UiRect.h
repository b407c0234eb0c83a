#pragma once

#include "platform/core/Reflection.h"
#include "platform/render/Rect.h"

namespace tr {

// Where a UI element sits inside its parent element, so one layout fits every screen
// size and shape. Each corner of the element is tied to an anchor point, a fraction
// (0..1) of the parent's rectangle, and moved from it by an offset in canvas units
// (reference pixels, multiplied by the canvas scale on screen):
//
//   lower-left  = parent.min + anchor_min × parent.size + offset_min × scale
//   upper-right = parent.min + anchor_max × parent.size + offset_max × scale
//
// Equal anchors pin the element to one point of the parent at a fixed size; anchors
// (0, 0) and (1, 1) stretch it with the parent. The same offsets can be read and
// written as a position and a size: the position is where the pivot (a fraction of the
// element) lies relative to the anchors' point, and the size is what the element adds
// to the anchors' span (its actual size when the anchors coincide).
//
// Screen rectangles are in pixels with the origin at the bottom-left corner. The
// object's transform does not move UI elements; only this does.
class UiRect final : public ComponentOf<UiRect> {
 public:
  static void describe(Describe<UiRect>& d);

  [[nodiscard]] Vec2 anchored_position() const;
  void set_anchored_position(const Vec2& position);
  [[nodiscard]] Vec2 size_delta() const { return offset_max - offset_min; }
  void set_size_delta(const Vec2& size);
  // Ties all four corners to the parent's, with no offset: the element fills its parent.
  void stretch();

  // This element's screen rectangle inside a parent rectangle at a canvas scale.
  [[nodiscard]] Rect resolve(const Rect& parent, float scale) const;
  // The screen rectangle from the last layout (UiSystem), and its canvas scale.
  [[nodiscard]] const Rect& rect() const { return rect_; }
  [[nodiscard]] float scale() const { return scale_; }

  Vec2 anchor_min{0.5F, 0.5F};
  Vec2 anchor_max{0.5F, 0.5F};
  Vec2 pivot{0.5F, 0.5F};
  Vec2 offset_min{-50.0F, -50.0F};
  Vec2 offset_max{50.0F, 50.0F};

 private:
  friend class UiSystem;
  Rect rect_;
  float scale_ = 1.0F;
};

// The laid-out screen rectangle of an object's UI element; empty when it has none.
[[nodiscard]] Rect ui_rect_of(const SceneObject& object);

}  // namespace tr
