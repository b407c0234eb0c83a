#include "garage/BrushPaint.h"

#include <algorithm>
#include <string>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

Ref<Texture> BrushPaint::paintedTexture;

void BrushPaint::describe(Describe<BrushPaint>& d) {
  d.name("BrushPaint");
  d.field("brush", &BrushPaint::brush);
  d.field("BrushInt", &BrushPaint::BrushInt);
}

float BrushPaint::picker_y(float pointer_y, float screen_height, const Rect& square) {
  return pointer_y - screen_height + 2.0F * square.y + square.height;
}

std::optional<Color> BrushPaint::hue_at(float y, const Rect& bar) {
  const float m = bar.y + bar.height;
  const float bounds[7] = {bar.y, m / 6.0F, m * 2.0F / 6.0F, m * 3.0F / 6.0F, m * 4.0F / 6.0F, m * 5.0F / 6.0F, m};
  for (int zone = 0; zone < 6; ++zone) {
    const float lo = bounds[zone];
    const float hi = bounds[zone + 1];
    if (y < lo || y >= hi) {
      continue;
    }
    const float t = (y - lo) / (hi - lo);
    switch (zone) {
      case 0:
        return Color{1.0F, t, 0.0F, 1.0F};
      case 1:
        return Color{1.0F - t, 1.0F, 0.0F, 1.0F};
      case 2:
        return Color{0.0F, 1.0F, t, 1.0F};
      case 3:
        return Color{0.0F, 1.0F - t, 1.0F, 1.0F};
      case 4:
        return Color{t, 0.0F, 1.0F, 1.0F};
      default:
        return Color{1.0F, 0.0F, 1.0F - t, 1.0F};
    }
  }
  return std::nullopt;
}

Vec2 BrushPaint::square_pick(float x, float y, const Rect& square) {
  return Vec2((square.x + square.width - x) / square.width, (y - square.y) / square.height);
}

Color BrushPaint::paint_color(const Color& hue, float rr, float hh, float alpha) {
  const float t = std::clamp(rr, 0.0F, 1.0F);
  const auto lerp = [&](float component) {
    const float a = component - (1.0F - hh);
    return a + (hh - a) * t;
  };
  return Color{lerp(hue.r), lerp(hue.g), lerp(hue.b), alpha};
}

Texture* BrushPaint::brush_at(std::int32_t index) const {
  if (index >= 0 && static_cast<std::size_t>(index) < brush.size() && brush[static_cast<std::size_t>(index)]) {
    return brush[static_cast<std::size_t>(index)].get();
  }
  if (!logged_bad_brush_) {
    logged_bad_brush_ = true;
    report_error("BrushPaint", "BrushInt ", index, " is not one of the ", brush.size(), " brushes; nothing is stamped");
  }
  return nullptr;
}

}  // namespace tr
