/*
 * Exposes a label's fields to reflection and reads its rectangle from the UiRect on the same
 * object.
 */
#include "platform/ui/Text.h"

#include "platform/ui/UiRect.h"

namespace tr {

void Text::describe(Describe<Text>& d) {
  d.name("Text");
  d.field("text", &Text::text);
  d.field("color", &Text::color);
  d.field("outline", &Text::outline);
  d.field("font_size", &Text::font_size);
  d.field("alignment", &Text::alignment);
}

Rect Text::rect() const { return ui_rect_of(object()); }

}  // namespace tr
