/*
 * Registers TurnOff under a string name, through which it deactivates the component's object.
 */
#include "world/Disable.h"

namespace tr {

void Disable::describe(Describe<Disable>& d) {
  d.name("Disable");
  d.handler("TurnOff", &Disable::TurnOff);
}

void Disable::TurnOff() { object().set_active(false); }

}  // namespace tr
