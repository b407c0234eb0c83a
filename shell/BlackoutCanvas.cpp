/*
 * Two handlers, registered by name so the scene can call them. One switches off the component's
 * own object; the other goes through the gameplay HUD's shared instance to a panel that belongs to
 * the HUD.
 */
#include "shell/BlackoutCanvas.h"

#include "gameplay/GameplayUIManager.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

void BlackoutCanvas::describe(Describe<BlackoutCanvas>& d) {
  d.name("BlackoutCanvas");
  d.handler("DisableCanvas", &BlackoutCanvas::DisableCanvas);
  d.handler("DisableMissionStartPanel", &BlackoutCanvas::DisableMissionStartPanel);
}

void BlackoutCanvas::DisableCanvas() { object().set_active(false); }

void BlackoutCanvas::DisableMissionStartPanel() {
  // Outside gameplay there is no HUD and so no offer to hide.
  if (!GameplayUIManager::instance) {
    report_error({"BlackoutCanvas", object().name()}, "no gameplay HUD in this scene; no mission offer to hide");
    return;
  }
  const Ref<SceneObject>& panel = GameplayUIManager::instance->MissionStartPanel;
  // The HUD can be present with this reference unset, so it gets its own check and message.
  if (!panel) {
    report_error("BlackoutCanvas", "the gameplay HUD's MissionStartPanel is not set in the scene");
    return;
  }
  panel->set_active(false);
}

}  // namespace tr
