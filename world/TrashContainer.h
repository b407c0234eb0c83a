#pragma once

#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"

namespace tr {

// The container of the collection cut-scene and the garbage that falls from it; its
// operations are the clip's events.
class TrashContainer final : public ComponentOf<TrashContainer> {
 public:
  static void describe(Describe<TrashContainer>& d);
  static Instance<TrashContainer> instance;

  Ref<SceneObject> Garbage;
  Ref<SceneObject> Container;
  Ref<Animator> Hydralics;
  Ref<AudioSource> DropTrashSource;
  Ref<AudioClip> dropTrash;

  void on_start() override;
  void DropGarbage();
  void HideContainer();
  void HideTrash();
};

}  // namespace tr
