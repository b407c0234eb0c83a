/*
 * Converts between the two views of a UI element's offsets, corners or position and size, and
 * turns anchors and offsets into a screen rectangle. Only the offsets are stored; position and
 * size are computed from them on each read.
 */
#include "platform/ui/UiRect.h"

#include "platform/ui/UiFields.h"

namespace tr {

void UiRect::describe(Describe<UiRect>& d) {
  d.name("UiRect");
  d.custom_field(vec2_field("anchor_min", &UiRect::anchor_min));
  d.custom_field(vec2_field("anchor_max", &UiRect::anchor_max));
  d.custom_field(vec2_field("pivot", &UiRect::pivot));
  d.custom_field(vec2_field("offset_min", &UiRect::offset_min));
  d.custom_field(vec2_field("offset_max", &UiRect::offset_max));
  // The same offsets seen as position and size. Scene files set fields in name order,
  // so these come after the anchors and the pivot they depend on.
  d.custom_field(vec2_property<UiRect>(
      "position", [](const UiRect& r) { return r.anchored_position(); },
      [](UiRect& r, const Vec2& v) { r.set_anchored_position(v); }));
  d.custom_field(vec2_property<UiRect>(
      "size", [](const UiRect& r) { return r.size_delta(); }, [](UiRect& r, const Vec2& v) { r.set_size_delta(v); }));
}

// Offsets -50 and 50 with pivot 0.5 give -50 + 100 * 0.5 = 0.
Vec2 UiRect::anchored_position() const { return offset_min + (offset_max - offset_min) * pivot; }

void UiRect::set_anchored_position(const Vec2& position) {
  // Read before offset_min changes, since the size is the difference of the two offsets.
  const Vec2 size = size_delta();
  offset_min = position - size * pivot;
  offset_max = offset_min + size;
}

void UiRect::set_size_delta(const Vec2& size) {
  // Taken with the old size, so the element grows around its pivot: -50..50 with pivot 0.5 and a
  // new size of 200 becomes -100..100.
  const Vec2 position = anchored_position();
  offset_min = position - size * pivot;
  offset_max = offset_min + size;
}

void UiRect::stretch() {
  anchor_min = Vec2(0.0F);
  anchor_max = Vec2(1.0F);
  offset_min = Vec2(0.0F);
  offset_max = Vec2(0.0F);
}

Rect UiRect::resolve(const Rect& parent, float scale) const {
  // In a parent from 0 to 800, anchor 0.5 and offset -50 at scale 2 give 400 - 100 = 300.
  const Vec2 lo = parent.min() + anchor_min * parent.size() + offset_min * scale;
  const Vec2 hi = parent.min() + anchor_max * parent.size() + offset_max * scale;
  return Rect::from_min_max(lo, hi);
}

Rect ui_rect_of(const SceneObject& object) {
  const UiRect* r = object.get_component<UiRect>();
  return r != nullptr ? r->rect() : Rect{};
}

}  // namespace tr
