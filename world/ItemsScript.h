#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// A pickup of the city. Its object's tag is its kind ("Cash", "Coin", "Cup",
// "Diamond", "Gift") and its object's name its key in the profile store. Driving the
// player's vehicle into it plays the kind's sound, shows the kind's popup, raises the
// kind's stored total (cash by 100, coins by 5, the others by 1), hides the item,
// marks it collected and refreshes the HUD's counters. A collected item is hidden
// whenever its scene starts again. An item with any other tag only gets marked.
class ItemsScript final : public ComponentOf<ItemsScript> {
 public:
  static void describe(Describe<ItemsScript>& d);

  void on_start() override;
  void on_trigger_enter(Collider& other) override;
};

}  // namespace tr
