/*
 * Holds a scroll offset in canvas units and keeps it within what the content allows. Every change,
 * from code, wheel or reflection, passes through limited(); update_limits() supplies the range
 * after layout.
 */
#include "platform/ui/ScrollContent.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UiFields.h"

namespace tr {

void ScrollContent::describe(Describe<ScrollContent>& d) {
  d.name("ScrollContent");
  d.field("content", &ScrollContent::content);
  d.field("horizontal", &ScrollContent::horizontal);
  d.field("vertical", &ScrollContent::vertical);
  d.field("wheel_step", &ScrollContent::wheel_step);
  d.custom_field(vec2_property<ScrollContent>(
      "offset", [](const ScrollContent& s) { return s.offset(); },
      [](ScrollContent& s, const Vec2& v) { s.set_offset(v); }));
}

Vec2 ScrollContent::limited(const Vec2& offset) const {
  Vec2 out{horizontal ? offset.x : 0.0F, vertical ? offset.y : 0.0F};
  // NaN or infinity becomes 0 before the clamp, which would not remove a NaN.
  if (!std::isfinite(out.x)) {
    out.x = 0.0F;
  }
  if (!std::isfinite(out.y)) {
    out.y = 0.0F;
  }
  // Until the first update_limits() call an offset is stored unclamped; that call then brings it
  // into range.
  if (limits_known_) {
    out = glm::clamp(out, min_offset_, max_offset_);
  }
  return out;
}

void ScrollContent::set_offset(const Vec2& offset) { offset_ = limited(offset); }

void ScrollContent::scroll_by(const Vec2& delta) { set_offset(offset_ + delta); }

void ScrollContent::scroll_wheel(float notches) {
  // With both axes enabled the wheel moves only the vertical one.
  if (vertical) {
    scroll_by({0.0F, -notches * wheel_step});
  } else if (horizontal) {
    scroll_by({notches * wheel_step, 0.0F});
  }
}

void ScrollContent::update_limits(const Rect& viewport, const Rect& content_rect, float scale) {
  const float s = scale > 0.0F ? scale : 1.0F;
  for (glm::length_t axis = 0; axis < 2; ++axis) {
    const float view_size = viewport.size()[axis];
    const float content_size = content_rect.size()[axis];
    if (content_size <= view_size) {
      min_offset_[axis] = 0.0F;
      max_offset_[axis] = 0.0F;
      continue;
    }
    // Far enough to bring either end of the content to the matching viewport edge.
    const float a = (viewport.max()[axis] - content_rect.max()[axis]) / s;
    // content_rect must be the content's place at offset zero. With a viewport of 0..100, content
    // of 0..300 and scale 2, a is -100 and b is 0, so offsets run from -100 to 0.
    const float b = (viewport.min()[axis] - content_rect.min()[axis]) / s;
    min_offset_[axis] = std::min(a, b);
    max_offset_[axis] = std::max(a, b);
  }
  limits_known_ = true;
  offset_ = limited(offset_);
}

}  // namespace tr
