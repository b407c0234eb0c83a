#pragma once

#include <cstdint>

#include "platform/core/Reflection.h"

namespace tr {

// On a male pedestrian's trigger volume: when the player's vehicle brushes past at
// 50 km/h or more (read from the dashboard), the HUD's street-voice source moves to
// the pedestrian and plays one of the men's shouts, unless a voice already plays.
// Other bodies, and slower passes, change nothing.
class MalePadestrian final : public ComponentOf<MalePadestrian> {
 public:
  static void describe(Describe<MalePadestrian>& d);

  // The speed of the last contact, km/h.
  std::int32_t speed = 0;

  void on_trigger_enter(Collider& other) override;
};

}  // namespace tr
