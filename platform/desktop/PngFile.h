#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tr {

// Writes RGBA pixels (rows top first) as a PNG file; false, logged, when it cannot.
bool write_png(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace tr
