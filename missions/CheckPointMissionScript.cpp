#include "missions/CheckPointMissionScript.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "world/ArrowScript.h"

namespace tr {

Instance<CheckPointMissionScript> CheckPointMissionScript::instance;

void CheckPointMissionScript::describe(Describe<CheckPointMissionScript>& d) {
  d.name("CheckPointMissionScript");
  d.field("MissionStartPlayerTransform", &CheckPointMissionScript::MissionStartPlayerTransform);
  d.field("Checkpoints", &CheckPointMissionScript::Checkpoints);
  d.field("currentCheckpoint", &CheckPointMissionScript::currentCheckpoint);
}

void CheckPointMissionScript::on_enabled() {
  // Every activation is a fresh run: a second start in the same visit begins again at
  // the first checkpoint, with whatever zone the last run left shown hidden again.
  instance = this;
  currentCheckpoint = 0;
  for (const Ref<SceneObject>& zone : Checkpoints) {
    if (zone) {
      zone->set_active(false);
    }
  }
  if (Checkpoints.empty() || !Checkpoints.front()) {
    report_error({"CheckPointMissionScript", object().path()}, "no first checkpoint to show");
    return;
  }
  Checkpoints.front()->set_active(true);
  if (ArrowScript::instance) {
    ArrowScript::instance->target = Checkpoints.front().get();
  } else {
    report_error({"CheckPointMissionScript", object().path()}, "no mission arrow to aim at the first checkpoint");
  }
}

}  // namespace tr
