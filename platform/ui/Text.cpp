#include "platform/ui/Text.h"

namespace tr {

void Text::describe(Describe<Text>& d) {
  d.name("Text");
  d.field("text", &Text::text);
  d.field("color", &Text::color);
  d.field("font_size", &Text::font_size);
  d.field("alignment", &Text::alignment);
}

}  // namespace tr
