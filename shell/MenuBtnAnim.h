#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Reflection.h"

namespace tr {

// The click animation of a menu button: the button's click raises the animator's
// "Clicked" bool, and an event at the end of the click clip lowers it again, so the
// next click plays the clip afresh.
class MenuBtnAnim final : public ComponentOf<MenuBtnAnim> {
 public:
  static void describe(Describe<MenuBtnAnim>& d);

  static constexpr const char* kClicked = "Clicked";

  Ref<Animator> anim;

  void ButtonClicked();
  void SetBoolToFalse();

 private:
  void set_clicked(bool clicked);
};

}  // namespace tr
