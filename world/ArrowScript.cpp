#include "world/ArrowScript.h"

#include "gameplay/GameplayHandler.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

Instance<ArrowScript> ArrowScript::instance;

void ArrowScript::describe(Describe<ArrowScript>& d) {
  d.name("ArrowScript");
  d.field("target", &ArrowScript::target);
}

void ArrowScript::on_start() {
  instance = this;
  if (GameplayHandler* handler = GameplayHandler::instance.get()) {
    handler->Arrow = &object();
  } else {
    report_error({"ArrowScript", object().path()}, "no gameplay handler to register the mission arrow with");
  }
  // Hidden until a checkpoint mission shows it; setting the object inactive ends this
  // start's walk for the object, so it comes last.
  object().set_active(false);
}

void ArrowScript::on_frame() {
  if (!target || target->destroyed()) {
    return;
  }
  object().look_at(target->position());
}

}  // namespace tr
