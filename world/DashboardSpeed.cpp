/*
 * Looks up the dashboard's label afresh on each call and parses its text, keeping no state between
 * calls.
 */
#include "world/DashboardSpeed.h"

#include <charconv>

#include "platform/ui/Text.h"
#include "platform/vehicle/Dashboard.h"

namespace tr {

std::int32_t parse_speed_text(std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // "12 km" parses as 12 but stops at the space, short of the end, so it gives 0.
  if (text.empty() || error != std::errc{} || stop != end) {
    return 0;
  }
  return value;
}

std::int32_t dashboard_speed() {
  const Dashboard* dashboard = Dashboard::instance.get();
  const Text* label = dashboard != nullptr ? dashboard->text() : nullptr;
  return label != nullptr ? parse_speed_text(label->text) : 0;
}

}  // namespace tr
