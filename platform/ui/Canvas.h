#pragma once

#include "platform/core/Reflection.h"

namespace tr {

enum class CanvasScaleMode {
  ConstantPixelSize = 0,    // one canvas unit = scale_factor pixels on every screen
  ScaleWithScreenSize = 1,  // canvas units follow the screen against reference_resolution
};

// The root of a UI tree: its object fills the screen and every UI element below it is
// laid out inside. In ScaleWithScreenSize mode a layout designed at
// reference_resolution keeps its proportions on any screen: the scale follows the
// width (match 0), the height (match 1) or a geometric blend of the two. Canvases draw
// in sort_order, then in scene order; later ones draw on top. A canvas below another
// canvas is laid out as part of the outer one.
class Canvas final : public ComponentOf<Canvas> {
 public:
  static void describe(Describe<Canvas>& d);

  // Screen pixels per canvas unit on a screen of this size.
  [[nodiscard]] float scale_for(const Vec2& screen_size) const;
  // The scale of the last layout.
  [[nodiscard]] float scale() const { return scale_; }

  void on_enabled() override;

  CanvasScaleMode scale_mode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 reference_resolution{1280.0F, 720.0F};
  float match_width_or_height = 0.5F;
  float scale_factor = 1.0F;  // ConstantPixelSize only
  std::int32_t sort_order = 0;

 private:
  friend class UiSystem;
  float scale_ = 1.0F;
};

}  // namespace tr
