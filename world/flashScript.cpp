/*
 * Deactivates its own object when the registered DisableFlash handler is called.
 */
#include "world/flashScript.h"

namespace tr {

void flashScript::describe(Describe<flashScript>& d) {
  d.name("flashScript");
  d.handler("DisableFlash", &flashScript::DisableFlash);
}

void flashScript::DisableFlash() { object().set_active(false); }

}  // namespace tr
