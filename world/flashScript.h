#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// An animation-event hook that hides its own object: the screen flash, at the end of its fade.
class flashScript final : public ComponentOf<flashScript> {
 public:
  static void describe(Describe<flashScript>& d);

  void DisableFlash();
};

}  // namespace tr
