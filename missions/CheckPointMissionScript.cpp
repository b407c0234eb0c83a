#include "missions/CheckPointMissionScript.h"

#include "platform/core/Log.h"

namespace tr {

Instance<CheckPointMissionScript> CheckPointMissionScript::instance;

void CheckPointMissionScript::describe(Describe<CheckPointMissionScript>& d) {
  d.name("CheckPointMissionScript");
  d.field("MissionStartPlayerTransform", &CheckPointMissionScript::MissionStartPlayerTransform);
  d.field("Checkpoints", &CheckPointMissionScript::Checkpoints);
  d.field("currentCheckpoint", &CheckPointMissionScript::currentCheckpoint);
}

void CheckPointMissionScript::on_creation() {
  // Creation is the first activation: the mission's set-up runs once per visit.
  instance = this;
  currentCheckpoint = 0;
  if (Checkpoints.empty() || !Checkpoints.front()) {
    log_error("CheckPointMissionScript on " + object().path() + ": no first checkpoint to show");
    return;
  }
  Checkpoints.front()->set_active(true);
}

}  // namespace tr
