/*
 * Offers handlers for a trash-collection scene: four switch two sound objects on or off, one
 * forwards to the scene's TrashContainer, and the last stops the animation and opens the
 * level-complete panel. They share nothing but the two sound references.
 */
#include "world/Hydraulics.h"

#include "gameplay/NewGamePlayUI.h"
#include "platform/animation/Animator.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "world/TrashContainer.h"

namespace tr {

namespace {

// An empty reference is skipped, so either sound may be left unset.
void set_active(const Ref<SceneObject>& object, bool active) {
  if (object) {
    object->set_active(active);
  }
}

}  // namespace

void Hydraulics::describe(Describe<Hydraulics>& d) {
  d.name("Hydraulics");
  d.field("hydraulics", &Hydraulics::hydraulics);
  d.field("CollectTrash", &Hydraulics::CollectTrash);
  d.handler("PlayHydraulicsSound", &Hydraulics::PlayHydraulicsSound);
  d.handler("StopHydraulicsSound", &Hydraulics::StopHydraulicsSound);
  d.handler("PlayCollectTrashSound", &Hydraulics::PlayCollectTrashSound);
  d.handler("StopCollectTrashSound", &Hydraulics::StopCollectTrashSound);
  d.handler("HideTrash", &Hydraulics::HideTrash);
  d.handler("DisableAnimator", &Hydraulics::DisableAnimator);
}

void Hydraulics::PlayHydraulicsSound() { set_active(hydraulics, true); }

void Hydraulics::StopHydraulicsSound() { set_active(hydraulics, false); }

void Hydraulics::PlayCollectTrashSound() { set_active(CollectTrash, true); }

void Hydraulics::StopCollectTrashSound() { set_active(CollectTrash, false); }

void Hydraulics::HideTrash() {
  if (TrashContainer::instance) {
    TrashContainer::instance->HideTrash();
  }
}

void Hydraulics::DisableAnimator() {
  if (Animator* animator = object().get_component<Animator>()) {
    animator->set_enabled(false);
  }
  // The panel is asked for even when the object has no Animator; without a NewGamePlayUI the
  // animation still stops and the error is reported.
  if (NewGamePlayUI::instance) {
    NewGamePlayUI::instance->LevelCompleteUI();
  } else {
    report_error("Hydraulics", "no NewGamePlayUI in the scene; the level-complete panel cannot open");
  }
}

}  // namespace tr
