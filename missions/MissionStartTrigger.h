#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// The start zone of a checkpoint side mission: while the player's vehicle is inside,
// the HUD offers the mission; entering records the mission number for the start
// button. Leaving hides the offer and keeps the number. Other bodies change nothing.
class MissionStartTrigger final : public ComponentOf<MissionStartTrigger> {
 public:
  static void describe(Describe<MissionStartTrigger>& d);

  // Index into MissionsParent.Missions.
  std::int32_t MissionIndex = 0;

  void on_trigger_enter(Collider& other) override;
  void on_trigger_exit(Collider& other) override;
};

// True for a collider of the player's vehicle: the only body the mission zones answer.
[[nodiscard]] bool is_player_collider(const Collider& collider);

}  // namespace tr
