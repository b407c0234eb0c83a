#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace tr {

// One texel as stored: 8-bit red, green, blue, alpha.
struct Rgba8 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  friend bool operator==(const Rgba8&, const Rgba8&) = default;

  // Channels clamped to 0..1 and rounded to the nearest step.
  [[nodiscard]] static Rgba8 from_color(const Color& c);
  [[nodiscard]] Color to_color() const;
};

// A CPU-side image: width × height RGBA8 texels, row 0 at the bottom (texture
// coordinate v = 0), so the renderer can upload the rows as they are. Every change of
// the texels raises revision(), so the renderer re-uploads a texture only when its
// revision differs from the one it uploaded.
class Texture final : public Asset {
 public:
  // Larger images are refused as bad data: a side this long is past any texture the
  // game draws, and a downloaded file claiming more must not make it allocate
  // hundreds of megabytes (4096² RGBA8 texels are 64 MiB).
  static constexpr int kMaxSide = 4096;

  explicit Texture(std::string name);
  // A texture of one colour. A size outside 0..kMaxSide logs an error and gives an
  // empty texture.
  Texture(std::string name, int width, int height, const Color& fill = Color{0.0F, 0.0F, 0.0F, 0.0F});

  [[nodiscard]] static std::shared_ptr<Texture> create(std::string name, int width, int height,
                                                       const Color& fill = Color{0.0F, 0.0F, 0.0F, 0.0F});
  // Decodes a PNG or JPEG file held in memory. Bad or truncated data logs an error and
  // gives an empty (0 × 0) texture; it never throws.
  [[nodiscard]] static std::shared_ptr<Texture> decode(std::string name, std::span<const std::uint8_t> bytes);

  // Replaces the texels with a decoded PNG or JPEG. On bad data it logs an error,
  // keeps the current texels and returns false.
  bool load_image(std::span<const std::uint8_t> bytes);
  // A new texture with the same texels under another name.
  [[nodiscard]] std::shared_ptr<Texture> copy(std::string name) const;
  // New size, every texel set to `fill`; the old texels are dropped.
  void resize(int width, int height, const Color& fill = Color{0.0F, 0.0F, 0.0F, 0.0F});

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  [[nodiscard]] bool empty() const { return texels_.empty(); }
  [[nodiscard]] bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Texels outside the texture read as transparent black; writes there are ignored
  // (a brush stamp may hang over an edge).
  [[nodiscard]] Rgba8 texel(int x, int y) const;
  [[nodiscard]] Color pixel(int x, int y) const { return texel(x, y).to_color(); }
  void set_texel(int x, int y, Rgba8 value);
  void set_pixel(int x, int y, const Color& color) { set_texel(x, y, Rgba8::from_color(color)); }
  void fill(const Color& color);
  // The nearest texel to texture coordinate uv, clamped to the edges.
  [[nodiscard]] Color sample(const Vec2& uv) const;

  // Rows bottom to top, width() texels each.
  [[nodiscard]] std::span<const Rgba8> texels() const { return texels_; }
  // Direct write access for bulk painting; counts as a change.
  [[nodiscard]] std::span<Rgba8> edit_texels();
  [[nodiscard]] std::uint64_t revision() const { return revision_; }

 private:
  void assign(int width, int height, std::vector<Rgba8> texels);

  int width_ = 0;
  int height_ = 0;
  std::vector<Rgba8> texels_;
  std::uint64_t revision_ = 1;
};

}  // namespace tr
