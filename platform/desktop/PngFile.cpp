/*
 * Checks that the pixel buffer covers the picture, then has stb_image_write save it as a
 * four-channel PNG.
 */
#include "platform/desktop/PngFile.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace tr {

bool write_png(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgba) {
  // Multiplied as size_t, since the int product could overflow. A 2 x 2 picture needs 16 bytes; a
  // longer buffer is accepted and its tail ignored.
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    report_error("png", "no picture to write to ", file);
    return false;
  }
  if (stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
    report_error("png", "cannot write ", file);
    return false;
  }
  return true;
}

}  // namespace tr
