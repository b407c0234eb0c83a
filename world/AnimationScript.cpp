/*
 * Registers ShowTrash as a handler and activates the TrashCabin object, doing nothing while that
 * reference is empty.
 */
#include "world/AnimationScript.h"

namespace tr {

void AnimationScript::describe(Describe<AnimationScript>& d) {
  d.name("AnimationScript");
  d.field("TrashCabin", &AnimationScript::TrashCabin);
  d.handler("ShowTrash", &AnimationScript::ShowTrash);
}

void AnimationScript::ShowTrash() {
  if (TrashCabin) {
    TrashCabin->set_active(true);
  }
}

}  // namespace tr
