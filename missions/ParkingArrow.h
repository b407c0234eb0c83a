#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// An arrow over the parking bay that keeps turning towards the player's vehicle.
class ParkingArrow final : public ComponentOf<ParkingArrow> {
 public:
  static void describe(Describe<ParkingArrow>& d);

  Ref<SceneObject> Target;

  void on_start() override;
  void on_frame() override;

 private:
  void take_player();
};

}  // namespace tr
