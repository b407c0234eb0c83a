/*
 * Holds input state by name: axes keep their last value, and a key counts as held while its name
 * is in the set.
 */
#include "platform/core/Input.h"

namespace tr {

float Input::axis(std::string_view name) const {
  auto it = axes_.find(name);
  return it != axes_.end() ? it->second : 0.0F;
}

void Input::set_axis(std::string_view name, float value) { axes_[std::string(name)] = value; }

bool Input::key(std::string_view name) const { return keys_.contains(name); }

void Input::set_key(std::string_view name, bool held) {
  if (held) {
    keys_.emplace(name);
  } else if (auto it = keys_.find(name); it != keys_.end()) {
    keys_.erase(it);
  }
}

// Pointer position and screen size are kept.
void Input::clear() {
  axes_.clear();
  keys_.clear();
  pointer_button_ = PointerButton{};
  secondary_button_ = PointerButton{};
}

}  // namespace tr
