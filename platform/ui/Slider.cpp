/*
 * Keeps a number within two bounds and reports how far along them it lies.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

namespace tr {

void Slider::describe(Describe<Slider>& d) {
  d.name("Slider");
  d.field("value", &Slider::value_);
  d.field("min_value", &Slider::min_value);
  d.field("max_value", &Slider::max_value);
}

// The bounds are sorted first, because std::clamp needs the lower one before the higher.
void Slider::set_value(float value) {
  const float lo = std::min(min_value, max_value);
  const float hi = std::max(min_value, max_value);
  value_ = std::clamp(value, lo, hi);
}

float Slider::normalized() const {
  // Bounds 2 and 6 with value 3 give 0.25; equal bounds give 0 instead of a division by zero.
  const float span = max_value - min_value;
  return span != 0.0F ? (value_ - min_value) / span : 0.0F;
}

}  // namespace tr
