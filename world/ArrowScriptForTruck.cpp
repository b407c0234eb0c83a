#include "world/ArrowScriptForTruck.h"

#include "world/ArrowTarget.h"

namespace tr {

Instance<ArrowScriptForTruck> ArrowScriptForTruck::instance;

void ArrowScriptForTruck::describe(Describe<ArrowScriptForTruck>& d) {
  d.name("ArrowScriptForTruck");
  d.field("Arrow", &ArrowScriptForTruck::Arrow);
  d.field("target", &ArrowScriptForTruck::target);
}

void ArrowScriptForTruck::on_start() { instance = this; }

void ArrowScriptForTruck::on_frame() {
  if (target && !target->destroyed()) {
    object().look_at(target->position());
  } else if (ArrowTarget::instance) {
    // Taken once: a later ArrowTarget does not steal the arrow while this goal exists.
    target = ArrowTarget::instance->Target.get();
  }
}

}  // namespace tr
