#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// An alternative set of quit and reload buttons. The scenes its reload buttons name,
// "Game" and "scene", are not among the game's scenes: loading them logs an error and
// leaves the current scene as it is.
class Exit final : public ComponentOf<Exit> {
 public:
  static void describe(Describe<Exit>& d);

  void ExitGame();
  void RetryGame();
  void Garage();
};

}  // namespace tr
