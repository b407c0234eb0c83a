#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// A screen flash's own switch: the flash clip's last event hides it.
class flashScript final : public ComponentOf<flashScript> {
 public:
  static void describe(Describe<flashScript>& d);

  // Animation event: sets its own object inactive.
  void DisableFlash();
};

}  // namespace tr
