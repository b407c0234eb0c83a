/*
 * Makes the scene's two mission lists reachable through a static instance, which is set when the
 * component starts.
 */
#include "gameplay/MissionsParent.h"

namespace tr {

Instance<MissionsParent> MissionsParent::instance;

void MissionsParent::describe(Describe<MissionsParent>& d) {
  d.name("MissionsParent");
  d.field("Missions", &MissionsParent::Missions);
  d.field("Destruction", &MissionsParent::Destruction);
}

void MissionsParent::on_start() { instance = this; }

}  // namespace tr
