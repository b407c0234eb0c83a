#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// A popup's own switch: the popup clip's last event hides it.
class Disable final : public ComponentOf<Disable> {
 public:
  static void describe(Describe<Disable>& d);

  // Animation event: sets its own object inactive.
  void TurnOff();
};

}  // namespace tr
