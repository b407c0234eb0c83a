#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// Marks its scene object to survive every later scene change.
class DontDestroy final : public ComponentOf<DontDestroy> {
 public:
  static void describe(Describe<DontDestroy>& d);
  void on_start() override;
};

}  // namespace tr
