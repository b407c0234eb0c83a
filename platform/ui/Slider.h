#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// A UI slider (progress bars). The value is kept inside [min_value, max_value].
class Slider final : public ComponentOf<Slider> {
 public:
  static void describe(Describe<Slider>& d);

  [[nodiscard]] float value() const { return value_; }
  void set_value(float value);
  // Position of the value inside the range, 0..1.
  [[nodiscard]] float normalized() const;

  float min_value = 0.0F;
  float max_value = 1.0F;

 private:
  float value_ = 0.0F;
};

}  // namespace tr
