#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

namespace tr::test {

// The name of a parameterised case, made from its description: "kinematic bodies
// trigger" becomes "kinematicBodiesTrigger" (GoogleTest takes letters, digits and
// underscores only); a sign or a digit is kept as a word of its own ("5% uphill" is
// "5PercentUphill").
inline std::string case_name(std::string_view description) {
  std::string name;
  bool new_word = false;
  for (const char raw : description) {
    const auto c = static_cast<unsigned char>(raw);
    if (raw == '%') {
      name += name.empty() ? "percent" : "Percent";
      new_word = true;
    } else if (raw == '-' && name.empty()) {
      name += "minus";
      new_word = true;
    } else if (std::isalnum(c) != 0) {
      const bool upper = new_word && !name.empty();
      name += static_cast<char>(upper ? std::toupper(c) : (name.empty() ? std::tolower(c) : c));
      new_word = false;
    } else {
      new_word = true;
    }
  }
  return name.empty() ? "unnamed" : name;
}

// For INSTANTIATE_TEST_SUITE_P: names each case after its `name` member.
struct CaseNamer {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return case_name(info.param.name);
  }
};

}  // namespace tr::test

// Prints a case by its name in GoogleTest's output (instead of its bytes). For a case
// type `T` with a `name` member, in the case's own namespace.
#define TR_PRINT_CASE_BY_NAME(T) \
  [[maybe_unused]] inline void PrintTo(const T& c, std::ostream* out) { *out << c.name; }
