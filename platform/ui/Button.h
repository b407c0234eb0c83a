#pragma once

#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/render/Rect.h"

namespace tr {

// One click binding: a handler, by "Type.Handler" name, of a component on the target
// object, with the optional argument set per button.
struct ButtonBinding {
  Ref<SceneObject> target;
  std::string handler;  // "Type.Handler"
  HandlerArg arg;
};

// How a button looks now; the renderer tints the button's graphic with the matching
// colour of the button.
enum class ButtonLook { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

// A UI button. A click calls its bindings in order; a button that is not pressable
// (or not active) ignores clicks. Pointer presses reach it through the UI system
// (platform/ui/UiSystem.h), which hit-tests its object's UI rectangle.
class Button final : public ComponentOf<Button> {
 public:
  static void describe(Describe<Button>& d);

  // Calls every binding; false when the button ignored the click.
  bool click();
  [[nodiscard]] bool bound_to(std::string_view handler, const HandlerArg& arg) const;

  // Held down by a pointer that is still over it.
  [[nodiscard]] bool pressed() const { return look_.pressed; }
  // The UI system's selected element (keyboard and gamepad focus).
  [[nodiscard]] bool selected() const { return look_.selected; }
  // Disabled (not pressable or component disabled) over pressed, selected, hovered.
  [[nodiscard]] ButtonLook look() const;
  [[nodiscard]] Color tint() const;
  // The button's laid-out screen rectangle (empty without a UiRect).
  [[nodiscard]] Rect rect() const;

  bool pressable = true;
  std::vector<ButtonBinding> on_click;
  Color normal_color = Color::white();
  Color highlighted_color{0.96F, 0.96F, 0.96F, 1.0F};
  Color pressed_color{0.78F, 0.78F, 0.78F, 1.0F};
  Color selected_color{0.96F, 0.96F, 0.96F, 1.0F};
  Color disabled_color{0.78F, 0.78F, 0.78F, 0.5F};

 private:
  friend class UiSystem;
  // Pointer state, set by the UI system. A copy of the button starts released.
  struct PointerLook {
    bool pressed = false;
    bool hovered = false;
    bool selected = false;
    PointerLook() = default;
    PointerLook(const PointerLook& /*other*/) {}
    PointerLook& operator=(const PointerLook& /*other*/) { return *this; }
  };
  PointerLook look_;
};

// Calls `handler` ("Type.Handler") on the component of that type on `target`, as a
// button or an animation event does. Logs and returns false when there is none.
bool invoke_handler(SceneObject* target, std::string_view handler, const HandlerArg& arg);

}  // namespace tr
