#include "platform/render/ImageDecode.h"

#include <climits>
#include <memory>

// The image library is compiled here and nowhere else. Only the two formats the game
// reads are built in, and nothing touches files: every image arrives as bytes.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace tr::detail {

namespace {

struct StbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

std::string failure_reason() {
  const char* why = stbi_failure_reason();
  return why != nullptr ? why : "unknown decoder failure";
}

}  // namespace

DecodedImage decode_image(std::span<const std::uint8_t> bytes, int max_side) {
  DecodedImage out;
  if (bytes.empty()) {
    out.error = "no data";
    return out;
  }
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    out.error = "file too large";
    return out;
  }
  const auto length = static_cast<int>(bytes.size());
  int w = 0;
  int h = 0;
  int channels = 0;
  // Read the header first so an absurd size is refused before any allocation.
  if (stbi_info_from_memory(bytes.data(), length, &w, &h, &channels) == 0) {
    out.error = "not a PNG or JPEG image (" + failure_reason() + ")";
    return out;
  }
  if (w <= 0 || h <= 0 || w > max_side || h > max_side) {
    out.error = "image of " + std::to_string(w) + " x " + std::to_string(h) + " texels is larger than " +
                std::to_string(max_side) + " on a side";
    return out;
  }
  std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4));
  if (pixels == nullptr) {
    out.error = "corrupt or truncated image (" + failure_reason() + ")";
    return out;
  }
  out.width = w;
  out.height = h;
  const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4U;
  out.rgba.assign(pixels.get(), pixels.get() + size);
  return out;
}

}  // namespace tr::detail
