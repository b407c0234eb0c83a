#include "missions/ParkingArrow.h"

#include "gameplay/GameplayHandler.h"

namespace tr {

void ParkingArrow::describe(Describe<ParkingArrow>& d) {
  d.name("ParkingArrow");
  d.field("Target", &ParkingArrow::Target);
}

void ParkingArrow::take_player() {
  Target = GameplayHandler::instance ? GameplayHandler::instance->playerCar.get() : nullptr;
}

void ParkingArrow::on_start() { take_player(); }

void ParkingArrow::on_frame() {
  if (Target && !Target->destroyed()) {
    object().look_at(Target->position());
  } else {
    // A vehicle made after the bay started (or made anew) is taken; the arrow turns
    // from the next frame on.
    take_player();
  }
}

}  // namespace tr
