#include "platform/core/Input.h"

namespace tr {

float Input::axis(std::string_view name) const {
  auto it = axes_.find(name);
  return it != axes_.end() ? it->second : 0.0F;
}

void Input::set_axis(std::string_view name, float value) { axes_[std::string(name)] = value; }

void Input::clear() { axes_.clear(); }

}  // namespace tr
