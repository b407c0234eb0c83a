/*
 * Describes a button's fields to the reflection system, picks its look and runs its click
 * bindings. A click goes through the bindings in order and hands each to invoke_handler, which
 * finds the component by type name and calls the named handler on it. The bindings have no plain
 * field type, so they are read and written as arrays of three values: target, handler name and
 * argument.
 */
#include "platform/ui/Button.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/UiRect.h"

namespace tr {

namespace {

// Integers and strings carry over; any other argument becomes an empty Value. value_arg is the
// reverse and must accept the same types, or arguments would be lost between get and set.
Value arg_value(const HandlerArg& arg) {
  if (std::holds_alternative<std::int32_t>(arg)) {
    return std::get<std::int32_t>(arg);
  }
  if (std::holds_alternative<std::string>(arg)) {
    return std::get<std::string>(arg);
  }
  return {};
}

HandlerArg value_arg(const Value& value) {
  if (value.is<std::int32_t>()) {
    return value.as<std::int32_t>();
  }
  if (value.is<std::string>()) {
    return value.as<std::string>();
  }
  return {};
}

}  // namespace

void Button::describe(Describe<Button>& d) {
  d.name("Button");
  d.field("pressable", &Button::pressable);
  FieldInfo bindings;
  bindings.name = "on_click";
  bindings.kind = FieldKind::Custom;
  bindings.is_array = true;
  bindings.get = [](const Component& c) {
    Value::Array out;
    for (const auto& b : static_cast<const Button&>(c).on_click) {
      out.push_back(Value::Array{static_cast<Entity*>(b.target.get()), b.handler, arg_value(b.arg)});
    }
    return Value(out);
  };
  bindings.set = [](Component& c, const Value& v) {
    if (!v.is<Value::Array>()) {
      return false;
    }
    // Built aside and moved in at the end, so a malformed item rejects the whole value and leaves
    // the existing bindings as they were.
    std::vector<ButtonBinding> next;
    for (const auto& item : v.as<Value::Array>()) {
      if (!item.is<Value::Array>() || item.as<Value::Array>().size() != 3) {
        return false;
      }
      const auto& parts = item.as<Value::Array>();
      if (!parts[0].is<Entity*>() || !parts[1].is<std::string>()) {
        return false;
      }
      ButtonBinding b;
      // An entity that is not a SceneObject gives a null target; the binding is kept, and
      // invoke_handler reports it on a click.
      b.target = dynamic_cast<SceneObject*>(parts[0].as<Entity*>());
      b.handler = parts[1].as<std::string>();
      b.arg = value_arg(parts[2]);
      next.push_back(std::move(b));
    }
    static_cast<Button&>(c).on_click = std::move(next);
    return true;
  };
  bindings.remap = [](Component& c, const std::function<Entity*(Entity*)>& map) {
    for (auto& b : static_cast<Button&>(c).on_click) {
      // Empty targets are left alone. If the map returns null or something other than a
      // SceneObject, the target is cleared.
      if (Entity* e = b.target.entity()) {
        b.target = dynamic_cast<SceneObject*>(map(e));
      }
    }
  };
  d.custom_field(std::move(bindings));
  d.field("normal_color", &Button::normal_color);
  d.field("highlighted_color", &Button::highlighted_color);
  d.field("pressed_color", &Button::pressed_color);
  d.field("selected_color", &Button::selected_color);
  d.field("disabled_color", &Button::disabled_color);
  d.handler("click", &Button::click);
}

// The order of the tests is the priority: a button both pressed and hovered shows as Pressed.
ButtonLook Button::look() const {
  if (!pressable || !enabled()) {
    return ButtonLook::Disabled;
  }
  if (look_.pressed) {
    return ButtonLook::Pressed;
  }
  if (look_.selected) {
    return ButtonLook::Selected;
  }
  if (look_.hovered) {
    return ButtonLook::Highlighted;
  }
  return ButtonLook::Normal;
}

Color Button::tint() const {
  switch (look()) {
    case ButtonLook::Normal:
      return normal_color;
    case ButtonLook::Highlighted:
      return highlighted_color;
    case ButtonLook::Pressed:
      return pressed_color;
    case ButtonLook::Selected:
      return selected_color;
    case ButtonLook::Disabled:
      return disabled_color;
  }
  return normal_color;
}

Rect Button::rect() const { return ui_rect_of(object()); }

bool Button::click() {
  if (!pressable || !active_and_enabled()) {
    return false;
  }
  // Copy first: a handler may change this button's bindings or destroy it.
  const auto bindings = on_click;
  for (const auto& b : bindings) {
    invoke_handler(b.target.get(), b.handler, b.arg);
  }
  // True means the click was accepted, even with no bindings or when a handler could not be found.
  return true;
}

bool Button::bound_to(std::string_view handler, const HandlerArg& arg) const {
  for (const auto& b : on_click) {
    if (b.handler == handler && b.arg == arg) {
      return true;
    }
  }
  return false;
}

bool invoke_handler(SceneObject* target, std::string_view handler, const HandlerArg& arg) {
  // Splits at the first dot: "Door.Open" looks for a component of type "Door" and its handler
  // "Open".
  const auto dot = handler.find('.');
  if (target == nullptr || dot == std::string_view::npos) {
    report_error_once("ui", "handler ", handler, ": no target object");
    return false;
  }
  const std::string_view type_name = handler.substr(0, dot);
  const std::string_view name = handler.substr(dot + 1);
  for (const auto& c : target->components()) {
    if (c->destroyed() || c->type().name() != type_name) {
      continue;
    }
    if (const HandlerInfo* info = c->type().handler(name)) {
      info->invoke(*c, arg);
      // Only the first match is called. Returning at once also matters because the handler may
      // have changed the component list being looped over.
      return true;
    }
  }
  report_error_once("ui", "handler ", handler, ": object ", target->name(), " has no such handler");
  return false;
}

}  // namespace tr
