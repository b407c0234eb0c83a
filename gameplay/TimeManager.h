#pragma once

#include <string>

#include "platform/core/Reflection.h"

namespace tr {

// The destruction mission's count-down, on the HUD's DestructionTimer object. Each
// activation of that object starts it afresh at 60; it counts scaled frame time in
// tenths (the first second lasts 1.0 s, every later one 0.9 s, each running to the end
// of the frame that empties it), shows the seconds as two digits in `secondBox`'s
// text, and when the seconds reach 9 it stops and ends the mission through the
// gameplay handler, once per run.
class TimeManager final : public ComponentOf<TimeManager> {
 public:
  static void describe(Describe<TimeManager>& d);

  // The tenths left in the current second, as the last counting frame wrote them
  // (whole number, no decimals). Nothing reads it.
  static std::string milliDisplay;

  std::int32_t minuteCount = 0;
  std::int32_t secondCount = 60;
  float milliCount = 10.0F;
  Ref<SceneObject> secondBox;
  bool timer = false;

  void on_enabled() override;
  void on_frame() override;
};

}  // namespace tr
