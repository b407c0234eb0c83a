#pragma once

#include <cstdint>
#include <string_view>

namespace tr {

// The player vehicle's speed as the speed cameras and the pedestrians read it: the
// vehicle kit's dashboard label parsed as a decimal whole number of km/h. A label that
// does not hold one (empty, or missing while a scene changes) counts as 0 km/h.
[[nodiscard]] std::int32_t dashboard_speed();

// The speed a dashboard text stands for: an optional minus sign and decimal digits,
// nothing else, within 32 bits; 0 for any other text.
[[nodiscard]] std::int32_t parse_speed_text(std::string_view text);

}  // namespace tr
