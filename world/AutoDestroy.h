#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// Destroys its object in the first frame after it has lived `Time_To_Destroy` seconds
// (scaled time).
class AutoDestroy final : public ComponentOf<AutoDestroy> {
 public:
  static void describe(Describe<AutoDestroy>& d);

  float Time_To_Destroy = 0.5F;
  float time = 0.0F;

  void on_frame() override;
};

}  // namespace tr
