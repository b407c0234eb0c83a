#include "missions/DestructionStartTrigger.h"

namespace tr {

Instance<DestructionStartTrigger> DestructionStartTrigger::instance;

void DestructionStartTrigger::describe(Describe<DestructionStartTrigger>& d) {
  d.name("DestructionStartTrigger");
  d.field("missionIndex", &DestructionStartTrigger::missionIndex);
  d.handler("DisableThisObject", &DestructionStartTrigger::DisableThisObject);
}

void DestructionStartTrigger::DisableThisObject() { object().set_active(false); }

}  // namespace tr
