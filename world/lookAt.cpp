/*
 * Turns its object towards the player's position every frame, or leaves it while none is set.
 */
#include "world/lookAt.h"

namespace tr {

void lookAt::describe(Describe<lookAt>& d) {
  d.name("lookAt");
  d.field("player", &lookAt::player);
}

void lookAt::on_frame() {
  if (player) {
    object().look_at(player->position());
  }
}

}  // namespace tr
