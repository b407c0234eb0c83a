#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tr {

// Named virtual input axes ("Horizontal", "Vertical", "Jump", "Mouse X", ...). Front
// ends and the harness feed them; the game and the vehicle kit read them.
class Input {
 public:
  [[nodiscard]] float axis(std::string_view name) const;
  void set_axis(std::string_view name, float value);
  void clear();

 private:
  std::map<std::string, float, std::less<>> axes_;
};

}  // namespace tr
