/*
 * Holds an image in memory as 8-bit texels and converts colours to and from that form. Whole new
 * contents, whether resized, decoded or copied, go through assign(), which replaces size and
 * texels together and raises the revision; set_texel(), fill() and edit_texels() work in place and
 * raise it themselves. A rejected size leaves an empty texture, while a failed decode changes
 * nothing. sample() reads through pixel() and texel(), so all three share one bounds check.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/render/ImageDecode.h"

namespace tr {

namespace {

std::uint8_t to_byte(float channel) {
  if (!(channel > 0.0F)) {  // also NaN
    return 0;
  }
  if (channel >= 1.0F) {
    return 255;
  }
  // 0.5 scales to 127.5, which lround takes up to 128.
  return static_cast<std::uint8_t>(std::lround(channel * 255.0F));
}

bool valid_size(const std::string& name, int width, int height) {
  // Runs before resize() multiplies the sides, so a negative side cannot turn into a huge size_t.
  // Zero and kMaxSide themselves pass.
  if (width < 0 || height < 0 || width > Texture::kMaxSide || height > Texture::kMaxSide) {
    report_error("render", "texture ", name, ": size ", width, " x ", height, " is outside 0..", Texture::kMaxSide,
                 "; left empty");
    return false;
  }
  return true;
}

}  // namespace

Rgba8 Rgba8::from_color(const Color& c) { return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)}; }

Color Rgba8::to_color() const {
  constexpr float k = 1.0F / 255.0F;
  return {static_cast<float>(r) * k, static_cast<float>(g) * k, static_cast<float>(b) * k, static_cast<float>(a) * k};
}

Texture::Texture(std::string name) : Asset(std::move(name)) {}

Texture::Texture(std::string name, int width, int height, const Color& fill) : Asset(std::move(name)) {
  resize(width, height, fill);
}

std::shared_ptr<Texture> Texture::create(std::string name, int width, int height, const Color& fill) {
  return std::make_shared<Texture>(std::move(name), width, height, fill);
}

std::shared_ptr<Texture> Texture::decode(std::string name, std::span<const std::uint8_t> bytes) {
  auto texture = std::make_shared<Texture>(std::move(name));
  (void)texture->load_image(bytes);
  return texture;
}

bool Texture::load_image(std::span<const std::uint8_t> bytes) {
  detail::DecodedImage image = detail::decode_image(bytes, kMaxSide);
  if (!image.ok()) {
    report_error("render", "texture ", name(), ": cannot decode ", bytes.size(), " bytes: ", image.error,
                 "; texture left as it was");
    return false;
  }
  const auto w = static_cast<std::size_t>(image.width);
  const auto h = static_cast<std::size_t>(image.height);
  std::vector<Rgba8> texels(w * h);
  // Image files run top to bottom; textures keep row 0 at the bottom.
  for (std::size_t row = 0; row < h; ++row) {
    // With h = 4, texture row 0 is read from image row 3. Each image texel is four bytes.
    const std::uint8_t* src = image.rgba.data() + (h - 1 - row) * w * 4;
    Rgba8* dst = texels.data() + row * w;
    for (std::size_t x = 0; x < w; ++x) {
      dst[x] = {src[x * 4], src[x * 4 + 1], src[x * 4 + 2], src[x * 4 + 3]};
    }
  }
  assign(image.width, image.height, std::move(texels));
  return true;
}

std::shared_ptr<Texture> Texture::copy(std::string name) const {
  auto out = std::make_shared<Texture>(std::move(name));
  // The copy counts its own revisions: it starts at 1 and this call makes it 2, whatever the
  // source has reached.
  out->assign(width_, height_, texels_);
  return out;
}

void Texture::resize(int width, int height, const Color& fill) {
  if (!valid_size(name(), width, height)) {
    width = 0;
    height = 0;
  }
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  assign(width, height, std::vector<Rgba8>(count, Rgba8::from_color(fill)));
}

void Texture::assign(int width, int height, std::vector<Rgba8> texels) {
  // A 0 × 5 request becomes 0 × 0, so the size agrees with empty(). For other sizes the caller
  // must pass exactly width × height texels, as texel() indexes by width_ without checking the
  // vector.
  if (width == 0 || height == 0) {
    width = 0;
    height = 0;
    texels.clear();
  }
  width_ = width;
  height_ = height;
  texels_ = std::move(texels);
  ++revision_;
}

Rgba8 Texture::texel(int x, int y) const {
  if (!contains(x, y)) {
    return {};
  }
  return texels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void Texture::set_texel(int x, int y, Rgba8 value) {
  if (!contains(x, y)) {
    return;
  }
  Rgba8& t = texels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
  // Writing the value already there keeps the revision, which spares the renderer an upload.
  if (t != value) {
    t = value;
    ++revision_;
  }
}

void Texture::fill(const Color& color) {
  std::fill(texels_.begin(), texels_.end(), Rgba8::from_color(color));
  ++revision_;
}

Color Texture::sample(const Vec2& uv) const {
  if (empty()) {
    return {0.0F, 0.0F, 0.0F, 0.0F};
  }
  auto index = [](float t, int size) {
    // With size 4, t = 1 scales to 4 and is clamped to index 3, and t = -0.1 floors to -1 and
    // becomes 0. NaN and infinity read index 0. The clamp comes before the cast because converting
    // an out-of-range float to int is undefined.
    const float scaled = std::isfinite(t) ? std::floor(t * static_cast<float>(size)) : 0.0F;
    return static_cast<int>(std::clamp(scaled, 0.0F, static_cast<float>(size - 1)));
  };
  return pixel(index(uv.x, width_), index(uv.y, height_));
}

std::span<Rgba8> Texture::edit_texels() {
  // The revision rises when the span is handed out, not when it is written, so take a new span for
  // each round of edits. resize() and load_image() replace the vector and leave earlier spans
  // dangling.
  ++revision_;
  return texels_;
}

}  // namespace tr
