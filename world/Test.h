#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// Buttons that switch the graphics quality straight to a level, for trying the
// levels out.
class Test final : public ComponentOf<Test> {
 public:
  static void describe(Describe<Test>& d);

  void Low();
  void Medium();
  void High();
  void Ultra();
};

}  // namespace tr
