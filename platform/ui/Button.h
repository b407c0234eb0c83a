#pragma once

#include <string>
#include <vector>

#include "platform/core/Reflection.h"

namespace tr {

// One click binding: a handler, by "Type.Handler" name, of a component on the target
// object, with the optional argument set per button.
struct ButtonBinding {
  Ref<SceneObject> target;
  std::string handler;  // "Type.Handler"
  HandlerArg arg;
};

// A UI button. A click calls its bindings in order; a button that is not pressable
// (or not active) ignores clicks.
class Button final : public ComponentOf<Button> {
 public:
  static void describe(Describe<Button>& d);

  // Calls every binding; false when the button ignored the click.
  bool click();
  [[nodiscard]] bool bound_to(std::string_view handler, const HandlerArg& arg) const;

  bool pressable = true;
  std::vector<ButtonBinding> on_click;
};

// Calls `handler` ("Type.Handler") on the component of that type on `target`, as a
// button or an animation event does. Logs and returns false when there is none.
bool invoke_handler(SceneObject* target, std::string_view handler, const HandlerArg& arg);

}  // namespace tr
