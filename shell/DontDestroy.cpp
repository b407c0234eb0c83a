/*
 * Marks the owning object at start, not when it is constructed.
 */
#include "shell/DontDestroy.h"

namespace tr {

void DontDestroy::describe(Describe<DontDestroy>& d) { d.name("DontDestroy"); }

void DontDestroy::on_start() { object().mark_survivor(); }

}  // namespace tr
