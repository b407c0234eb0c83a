/*
 * Describes the canvas fields, computes the pixels per canvas unit for a screen size, and
 * registers the canvas with the UI system when enabled, if the runtime has one.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/ui/UiFields.h"
#include "platform/ui/UiSystem.h"

namespace tr {

void Canvas::describe(Describe<Canvas>& d) {
  d.name("Canvas");
  d.field("scale_mode", &Canvas::scale_mode);
  d.custom_field(vec2_field("reference_resolution", &Canvas::reference_resolution));
  d.field("match_width_or_height", &Canvas::match_width_or_height);
  d.field("scale_factor", &Canvas::scale_factor);
  d.field("sort_order", &Canvas::sort_order);
}

float Canvas::scale_for(const Vec2& screen_size) const {
  if (scale_mode == CanvasScaleMode::ConstantPixelSize) {
    return scale_factor > 0.0F ? scale_factor : 1.0F;
  }
  // Written as a negated "all positive" test so that NaN is caught too; the logarithms below need
  // positive ratios.
  if (!(reference_resolution.x > 0.0F && reference_resolution.y > 0.0F && screen_size.x > 0.0F &&
        screen_size.y > 0.0F)) {
    return 1.0F;
  }
  // Blend in log space, so a screen twice as wide and half as high keeps scale 1 at 0.5.
  const float by_width = std::log2(screen_size.x / reference_resolution.x);
  const float by_height = std::log2(screen_size.y / reference_resolution.y);
  const float match = std::clamp(match_width_or_height, 0.0F, 1.0F);
  // A 2560x720 screen against 1280x720 gives logs 1 and 0; at match 0.5 the scale is 2^0.5, about
  // 1.41.
  return std::exp2(by_width + (by_height - by_width) * match);
}

void Canvas::on_enabled() {
  if (auto* ui = Runtime::current().system<UiSystem>()) {
    ui->add_canvas(*this);
  }
}

}  // namespace tr
