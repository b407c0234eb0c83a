#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// Fails the trash level when the truck cannot go on: lying on its side or roof (its up
// axis more than `tiltDegrees` from the vertical) for `seconds` of game time in a row.
// It fails a level once, and never once the vehicle is frozen (the level's cut-scene).
class LevelFailWatch final : public ComponentOf<LevelFailWatch> {
 public:
  static void describe(Describe<LevelFailWatch>& d);

  float seconds = 3.0F;
  float tiltDegrees = 70.0F;

  void on_frame() override;

  [[nodiscard]] float tipped_for() const { return tipped_for_; }

 private:
  float tipped_for_ = 0.0F;
  bool failed_ = false;
};

}  // namespace tr
