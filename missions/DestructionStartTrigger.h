#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// The start zone of a destruction side mission. The zone the player entered last is
// the static instance; once its mission starts the HUD switches it off for the rest
// of the visit.
class DestructionStartTrigger final : public ComponentOf<DestructionStartTrigger> {
 public:
  static void describe(Describe<DestructionStartTrigger>& d);
  static Instance<DestructionStartTrigger> instance;

  std::int32_t missionIndex = 0;

  // Sets the zone's own object inactive.
  void DisableThisObject();

  // The player's vehicle entering makes this the recorded zone and offers its mission;
  // leaving hides the offer and keeps the record. Other bodies change nothing.
  void on_trigger_enter(Collider& other) override;
  void on_trigger_exit(Collider& other) override;
};

}  // namespace tr
