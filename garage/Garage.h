#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// The garage's customisation area: two tabs, paint and stickers, the active tab's
// button tinted yellow and the other white; applies the stored sound choice at start
// and leads back to the main menu.
class Garage final : public ComponentOf<Garage> {
 public:
  static void describe(Describe<Garage>& d);
  static Instance<Garage> instance;

  Ref<SceneObject> PaintPanel;
  Ref<SceneObject> StickersPanel;
  Ref<SceneObject> PaintBtn;
  Ref<SceneObject> StickersBtn;

  void on_start() override;

  void PaintBtnFunct();
  void StickersBtnFunct();
  void BackToMenu();
};

}  // namespace tr
