/*
 * Switches the garage between its paint and sticker tabs, applies the sound setting and opens the
 * main menu. Each tab handler sets both buttons and both panels, so the result doesn't depend on
 * which tab was open before, and pressing the same tab twice changes nothing.
 */
#include "garage/Garage.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Image.h"
#include "shell/LoadingManager.h"

namespace tr {

Instance<Garage> Garage::instance;

namespace {

// An unset button, or one without an Image, is passed over, so a scene may leave it out.
void tint(const Ref<SceneObject>& button, const Color& color) {
  if (button) {
    if (auto* image = button->get_component<Image>()) {
      image->color = color;
    }
  }
}

void show(const Ref<SceneObject>& panel, bool visible) {
  if (panel) {
    panel->set_active(visible);
  }
}

}  // namespace

void Garage::describe(Describe<Garage>& d) {
  d.name("Garage");
  d.field("PaintPanel", &Garage::PaintPanel);
  d.field("StickersPanel", &Garage::StickersPanel);
  d.field("PaintBtn", &Garage::PaintBtn);
  d.field("StickersBtn", &Garage::StickersBtn);
  d.handler("PaintBtnFunct", &Garage::PaintBtnFunct);
  d.handler("StickersBtnFunct", &Garage::StickersBtnFunct);
  d.handler("BackToMenu", &Garage::BackToMenu);
}

void Garage::on_start() {
  instance = this;
  Runtime& runtime = Runtime::current();
  // 0 lets sound play and any other value pauses it. The flag is assigned either way, so a pause
  // left by an earlier scene is lifted too.
  runtime.globals().audio_listener_paused = runtime.store().get_int("GameSound") != 0;
}

void Garage::PaintBtnFunct() {
  tint(PaintBtn, Color::yellow());
  tint(StickersBtn, Color::white());
  show(PaintPanel, true);
  show(StickersPanel, false);
}

void Garage::StickersBtnFunct() {
  tint(PaintBtn, Color::white());
  tint(StickersBtn, Color::yellow());
  show(PaintPanel, false);
  show(StickersPanel, true);
}

void Garage::BackToMenu() {
  if (!LoadingManager::instance) {
    report_error("Garage", "no loading manager in this scene; cannot open MainMenu");
    return;
  }
  LoadingManager::instance->LoadScene("MainMenu");
}

}  // namespace tr
