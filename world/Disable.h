#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// An animation-event hook that hides its own object: a popup, at the end of its animation.
class Disable final : public ComponentOf<Disable> {
 public:
  static void describe(Describe<Disable>& d);

  void TurnOff();
};

}  // namespace tr
