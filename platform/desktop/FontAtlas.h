#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Rect.h"
#include "platform/ui/Text.h"

namespace tr {

// One TrueType face read from a font file (the UI uses DejaVu Sans Bold).
class FontFace {
 public:
  // Null, with the reason in `error`, when the file cannot be read or is no font.
  [[nodiscard]] static std::unique_ptr<FontFace> load(const std::filesystem::path& file, std::string& error);
  [[nodiscard]] static std::unique_ptr<FontFace> from_bytes(std::vector<std::uint8_t> bytes, std::string& error);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

 private:
  friend class FontAtlas;
  FontFace();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Where a glyph lies in its atlas and how it sits on the pen, in pixels with y up:
// the glyph's box runs from pen + (left, bottom) to pen + (right, top).
struct Glyph {
  Rect uv;  // texture coordinates in the atlas; uv.y is the glyph's top row
  float left = 0.0F;
  float bottom = 0.0F;
  float right = 0.0F;
  float top = 0.0F;
  float advance = 0.0F;
};

// The glyphs of one face at one size (em size in pixels), rasterised into an 8-bit
// coverage bitmap; rows run top to bottom. Covers printable ASCII and Latin-1; other
// characters show as '?'.
class FontAtlas {
 public:
  FontAtlas(const FontFace& face, int pixel_size);

  [[nodiscard]] int pixel_size() const { return pixel_size_; }
  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  [[nodiscard]] const std::vector<std::uint8_t>& coverage() const { return coverage_; }
  [[nodiscard]] float ascent() const { return ascent_; }
  [[nodiscard]] float descent() const { return descent_; }  // negative: below the baseline
  [[nodiscard]] float line_height() const { return line_height_; }
  // The glyph of a code point ('?' for those the atlas lacks); null only when the
  // atlas is empty (the face could not be packed).
  [[nodiscard]] const Glyph* glyph(char32_t codepoint) const;
  [[nodiscard]] float kerning(char32_t left, char32_t right) const;
  // Whether the bitmap has a fully covered patch beside the glyphs, and the atlas
  // coordinates of its middle: a flat-coloured shape drawn with the glyphs' program
  // samples it, so panels and their labels share one draw.
  [[nodiscard]] bool has_solid() const { return has_solid_; }
  [[nodiscard]] Vec2 solid_uv() const { return solid_uv_; }

 private:
  const FontFace& face_;
  int pixel_size_;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> coverage_;
  std::vector<Glyph> glyphs_;  // code points 32..126 then 160..255
  // The kerning of each pair of glyphs, filled as pairs are first asked for: the
  // face's tables are slow to search, and the HUD lays its texts out every frame.
  mutable std::vector<float> kerning_;
  bool has_solid_ = false;
  Vec2 solid_uv_{0.0F};
  float ascent_ = 0.0F;
  float descent_ = 0.0F;
  float line_height_ = 0.0F;
  float scale_ = 0.0F;
};

// One glyph placed on screen: its box in pixels (y up) and its atlas coordinates at
// the box's lower-left and upper-right corners.
struct PlacedGlyph {
  Rect box;
  Vec2 uv_min{0.0F};
  Vec2 uv_max{0.0F};
};

// Code points of UTF-8 text; malformed bytes read as U+FFFD, never past the end.
[[nodiscard]] std::u32string decode_utf8(std::string_view text);

// Lays a text out inside `rect`: lines broken at '\n' and, when a line is wider than
// the rectangle, at spaces; each line aligned left, centred or right; the block
// centred vertically. Text that does not fit overflows the rectangle rather than
// vanishing.
[[nodiscard]] std::vector<PlacedGlyph> layout_text(const FontAtlas& atlas, std::string_view text, const Rect& rect,
                                                   TextAlignment alignment);
// Width of one line of text, without breaking it.
[[nodiscard]] float text_width(const FontAtlas& atlas, std::u32string_view line);

}  // namespace tr
