#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// A button that plays the trash collection cut-scene on its own, for trying it out.
class test final : public ComponentOf<test> {
 public:
  static void describe(Describe<test>& d);

  void PlayAnim();
};

}  // namespace tr
