#include "missions/DestructionMissionScript.h"

namespace tr {

Instance<DestructionMissionScript> DestructionMissionScript::instance;

void DestructionMissionScript::describe(Describe<DestructionMissionScript>& d) {
  d.name("DestructionMissionScript");
  d.field("playerCarTransform", &DestructionMissionScript::playerCarTransform);
}

void DestructionMissionScript::on_creation() { instance = this; }

}  // namespace tr
