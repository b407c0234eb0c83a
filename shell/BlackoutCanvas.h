#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// Hooks of a blackout overlay, called by events of its fade animation: hide the overlay
// once the fade is over, and hide the gameplay HUD's mission offer behind it.
class BlackoutCanvas final : public ComponentOf<BlackoutCanvas> {
 public:
  static void describe(Describe<BlackoutCanvas>& d);

  void DisableCanvas();
  void DisableMissionStartPanel();
};

}  // namespace tr
