#pragma once

#include <cstdint>
#include <vector>

namespace tr {

// The application's icon, drawn in code so the build needs no picture files: a
// garbage truck in profile on a rounded green tile. `size` × `size` RGBA pixels,
// rows top first, transparent outside the tile.
[[nodiscard]] std::vector<std::uint8_t> draw_app_icon(int size);

}  // namespace tr
