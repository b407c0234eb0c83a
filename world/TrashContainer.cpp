/*
 * Shows, hides and sounds the parts of the collection cut-scene when called, passing over
 * references that are not set.
 */
#include "world/TrashContainer.h"

namespace tr {

Instance<TrashContainer> TrashContainer::instance;

void TrashContainer::describe(Describe<TrashContainer>& d) {
  d.name("TrashContainer");
  d.field("Garbage", &TrashContainer::Garbage);
  d.field("Container", &TrashContainer::Container);
  d.field("Hydralics", &TrashContainer::Hydralics);
  d.field("DropTrashSource", &TrashContainer::DropTrashSource);
  d.field("dropTrash", &TrashContainer::dropTrash);
  d.handler("DropGarbage", &TrashContainer::DropGarbage);
  d.handler("HideContainer", &TrashContainer::HideContainer);
  d.handler("HideTrash", &TrashContainer::HideTrash);
}

void TrashContainer::on_start() { instance = this; }

// The sound needs both the source and the clip, but the garbage appears without them.
void TrashContainer::DropGarbage() {
  if (DropTrashSource && dropTrash) {
    DropTrashSource->play_once(dropTrash.get());
  }
  if (Garbage) {
    Garbage->set_active(true);
  }
}

// Enabling the Hydralics animator belongs to the same event and happens even when no container is
// set.
void TrashContainer::HideContainer() {
  if (Container) {
    Container->set_active(false);
  }
  if (Hydralics) {
    Hydralics->set_enabled(true);
  }
}

// Reverses what DropGarbage showed, so the garbage can be dropped again.
void TrashContainer::HideTrash() {
  if (Garbage) {
    Garbage->set_active(false);
  }
}

}  // namespace tr
