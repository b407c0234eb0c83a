#pragma once

#include <string>

#include "platform/core/Reflection.h"
#include "platform/render/Rect.h"

namespace tr {

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

// A UI text label, drawn inside its object's UI rectangle. An outline colour with some
// opacity rims every glyph, so a light label stays readable over a light background.
class Text final : public ComponentOf<Text> {
 public:
  static void describe(Describe<Text>& d);

  // The label's laid-out screen rectangle (empty without a UiRect).
  [[nodiscard]] Rect rect() const;

  std::string text;
  Color color = Color::white();
  Color outline{0.0F, 0.0F, 0.0F, 0.0F};
  std::int32_t font_size = 24;
  TextAlignment alignment = TextAlignment::Center;
};

}  // namespace tr
