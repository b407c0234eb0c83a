/*
 * Turns a button's click and a later reset call into one animator bool, both going through
 * set_clicked.
 */
#include "shell/MenuBtnAnim.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

void MenuBtnAnim::describe(Describe<MenuBtnAnim>& d) {
  d.name("MenuBtnAnim");
  d.field("anim", &MenuBtnAnim::anim);
  d.handler("ButtonClicked", &MenuBtnAnim::ButtonClicked);
  d.handler("SetBoolToFalse", &MenuBtnAnim::SetBoolToFalse);
}

void MenuBtnAnim::ButtonClicked() { set_clicked(true); }

void MenuBtnAnim::SetBoolToFalse() { set_clicked(false); }

void MenuBtnAnim::set_clicked(bool clicked) {
  // A scene without the animator gets an error report on each call, and the click otherwise does
  // nothing here.
  if (!anim) {
    report_error({"MenuBtnAnim", object().name()}, "anim is not set in the scene");
    return;
  }
  anim->set_bool(kClicked, clicked);
}

}  // namespace tr
