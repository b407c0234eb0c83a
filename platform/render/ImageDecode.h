#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tr::detail {

// A decoded image, rows top to bottom as image files store them, 4 bytes a texel.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::string error;  // why decoding failed; empty on success
  [[nodiscard]] bool ok() const { return error.empty(); }
};

// Decodes PNG or JPEG bytes; never throws. Images with a side above max_side fail.
[[nodiscard]] DecodedImage decode_image(std::span<const std::uint8_t> bytes, int max_side);

}  // namespace tr::detail
