/*
 * Loads TrueType fonts, rasterises two character ranges into a one-channel atlas and lays out
 * wrapped, aligned text as textured boxes. FontFace owns the font bytes and the stb_truetype state
 * pointing into them; FontAtlas goes back to the face for kerning, so the face must outlive it.
 * The glyph list, the packer's output and the kerning table share the index order of glyph_index.
 * layout_text decodes the text, splits it at newlines, wraps each paragraph by measured width and
 * then places glyphs with y going up.
 */
#include "platform/desktop/FontAtlas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace tr {

namespace {

constexpr char32_t kAsciiFirst = 32;
constexpr int kAsciiCount = 95;  // 32..126
constexpr char32_t kLatinFirst = 160;
constexpr int kLatinCount = 96;  // 160..255
constexpr int kMaxAtlasSide = 4096;
// Marks bytes that do not decode. It lies outside both ranges, so FontAtlas::glyph shows it as a
// question mark.
constexpr char32_t kReplacement = 0xFFFD;

// Slot of a character in the shared tables, or -1 outside both ranges, as for 127..159. 'A' (65)
// gets 33; code 233 gets 95 + 73 = 168.
int glyph_index(char32_t c) {
  if (c >= kAsciiFirst && c < kAsciiFirst + kAsciiCount) {
    return static_cast<int>(c - kAsciiFirst);
  }
  if (c >= kLatinFirst && c < kLatinFirst + kLatinCount) {
    return kAsciiCount + static_cast<int>(c - kLatinFirst);
  }
  return -1;
}

}  // namespace

// info points into bytes after stbtt_InitFont, so bytes must not be changed or resized from then
// on.
struct FontFace::Impl {
  std::vector<std::uint8_t> bytes;
  stbtt_fontinfo info{};
};

FontFace::FontFace() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs that to delete it.
FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read font " + file.string();
    return nullptr;
  }
  // The extra parentheses keep this from parsing as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto face = from_bytes(std::move(bytes), error);
  if (face == nullptr) {
    error = file.string() + ": " + error;
  }
  return face;
}

std::unique_ptr<FontFace> FontFace::from_bytes(std::vector<std::uint8_t> bytes, std::string& error) {
  std::unique_ptr<FontFace> face(new FontFace());
  face->impl_->bytes = std::move(bytes);
  // Refers to the face's own vector, not the moved-from parameter, since info will keep pointing
  // into it.
  const auto& data = face->impl_->bytes;
  // stb_truetype trusts its offsets; check the table directory fits before handing it
  // the bytes.
  if (data.size() < 12) {
    error = "not a TrueType font (too short)";
    return nullptr;
  }
  // The table count is big-endian; the header takes 12 bytes and each record 16, so 10 tables need
  // at least 172 bytes. The offset call gives 0 for a plain font, -1 for an unknown signature and
  // a non-zero offset for a collection, so the last two are refused.
  const int tables = (data[4] << 8) | data[5];
  if (data.size() < 12 + static_cast<std::size_t>(tables) * 16 || stbtt_GetFontOffsetForIndex(data.data(), 0) != 0) {
    error = "not a TrueType font";
    return nullptr;
  }
  auto u32 = [&](std::size_t at) {
    return (static_cast<std::uint32_t>(data[at]) << 24) | (static_cast<std::uint32_t>(data[at + 1]) << 16) |
           (static_cast<std::uint32_t>(data[at + 2]) << 8) | static_cast<std::uint32_t>(data[at + 3]);
  };
  for (int t = 0; t < tables; ++t) {
    const std::size_t record = 12 + static_cast<std::size_t>(t) * 16;
    // 64 bits keep the sum below from wrapping: 0xFFFFFFF0 + 0x20 would be 0x10 in 32 bits and
    // pass the check.
    const std::uint64_t offset = u32(record + 8);
    const std::uint64_t length = u32(record + 12);
    if (offset + length > data.size()) {
      error = "font file cut short (a table runs past its end)";
      return nullptr;
    }
  }
  if (stbtt_InitFont(&face->impl_->info, data.data(), 0) == 0) {
    error = "not a TrueType font";
    return nullptr;
  }
  return face;
}

// If the glyphs do not fit at kMaxAtlasSide, or the packer cannot start, the metrics are set but
// the atlas stays without glyphs, and glyph() returns null.
FontAtlas::FontAtlas(const FontFace& face, int pixel_size) : face_(face), pixel_size_(std::clamp(pixel_size, 4, 256)) {
  const auto& info = face.impl_->info;
  scale_ = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixel_size_));
  int ascent = 0;
  int descent = 0;
  int gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  ascent_ = static_cast<float>(ascent) * scale_;
  descent_ = static_cast<float>(descent) * scale_;
  // Font descents are normally negative, so subtracting one adds its depth: 1900 - (-500) + 0
  // gives 2400 font units.
  line_height_ = static_cast<float>(ascent - descent + gap) * scale_;

  // Start from an estimate of the glyphs' area and grow until they all fit.
  const float cell = static_cast<float>(pixel_size_) * 1.3F + 2.0F;
  // At pixel size 32 the cell is 43.6 and the area about 254,000, so the first try is 512 × 512
  // (262,144).
  const float area = cell * cell * static_cast<float>(kAsciiCount + kLatinCount) * 0.7F;
  int side = 64;
  while (static_cast<float>(side) * static_cast<float>(side) < area && side < kMaxAtlasSide) {
    side *= 2;
  }
  std::vector<stbtt_packedchar> packed(static_cast<std::size_t>(kAsciiCount + kLatinCount));
  for (; side <= kMaxAtlasSide; side *= 2) {
    coverage_.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
    stbtt_pack_context pack{};
    // The padding of 1 leaves a pixel between glyphs, so that filtered sampling does not pick up a
    // neighbour.
    if (stbtt_PackBegin(&pack, coverage_.data(), side, side, 0, 1, nullptr) == 0) {
      break;
    }
    std::array<stbtt_pack_range, 2> ranges{};
    // STBTT_POINT_SIZE scales by the em square, as the metrics above do; a plain number would mean
    // the height from ascent to descent, and glyphs would not match the metrics.
    ranges[0].font_size = STBTT_POINT_SIZE(static_cast<float>(pixel_size_));
    ranges[0].first_unicode_codepoint_in_range = static_cast<int>(kAsciiFirst);
    ranges[0].num_chars = kAsciiCount;
    ranges[0].chardata_for_range = packed.data();
    ranges[1].font_size = STBTT_POINT_SIZE(static_cast<float>(pixel_size_));
    ranges[1].first_unicode_codepoint_in_range = static_cast<int>(kLatinFirst);
    ranges[1].num_chars = kLatinCount;
    // The second range starts at slot 95, where glyph_index expects it.
    ranges[1].chardata_for_range = packed.data() + kAsciiCount;
    const int ok = stbtt_PackFontRanges(&pack, face.impl_->bytes.data(), 0, ranges.data(), 2);
    stbtt_PackEnd(&pack);
    // Zero means that some glyph did not fit, and the loop tries again with the side doubled.
    if (ok != 0) {
      width_ = side;
      height_ = side;
      break;
    }
  }
  if (width_ == 0) {
    coverage_.clear();
    return;
  }
  const float w = static_cast<float>(width_);
  const float h = static_cast<float>(height_);
  // The packer fills rows from the top, so the bottom-right corner is free unless the
  // glyphs only just fit; a glyph reaching into it leaves the atlas without a patch.
  constexpr int kSolid = 4;
  const int sx = width_ - kSolid;
  const int sy = height_ - kSolid;
  // A glyph reaches the corner only if it extends into it on both axes. The added 1 keeps an empty
  // pixel beside the patch.
  const bool corner_free = std::none_of(packed.begin(), packed.end(),
                                        [&](const stbtt_packedchar& p) { return p.x1 + 1 > sx && p.y1 + 1 > sy; });
  if (corner_free && sx > 0 && sy > 0) {
    for (int y = sy; y < height_; ++y) {
      std::fill_n(coverage_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + sx, kSolid, std::uint8_t{255});
    }
    has_solid_ = true;
    // The patch's centre, two pixels from its edges, so filtering there reads only full coverage.
    // With a side of 512 it is 510 / 512 on both axes.
    solid_uv_ = Vec2((static_cast<float>(sx) + kSolid * 0.5F) / w, (static_cast<float>(sy) + kSolid * 0.5F) / h);
  }
  glyphs_.reserve(packed.size());
  for (const stbtt_packedchar& p : packed) {
    Glyph g;
    g.uv = Rect{static_cast<float>(p.x0) / w, static_cast<float>(p.y0) / h, static_cast<float>(p.x1 - p.x0) / w,
                static_cast<float>(p.y1 - p.y0) / h};
    // stb measures offsets downwards from the baseline; ours go up.
    g.left = p.xoff;
    g.right = p.xoff2;
    g.top = -p.yoff;
    g.bottom = -p.yoff2;
    g.advance = p.xadvance;
    glyphs_.push_back(g);
  }
}

const Glyph* FontAtlas::glyph(char32_t codepoint) const {
  if (glyphs_.empty()) {
    return nullptr;
  }
  int index = glyph_index(codepoint);
  if (index < 0) {
    // The question mark is within the ASCII range, so the index below is valid for every
    // codepoint.
    index = glyph_index(U'?');
  }
  return &glyphs_[static_cast<std::size_t>(index)];
}

float FontAtlas::kerning(char32_t left, char32_t right) const {
  const int a = glyph_index(left);
  const int b = glyph_index(right);
  if (glyphs_.empty() || a < 0 || b < 0) {
    return 0.0F;
  }
  const std::size_t count = glyphs_.size();
  if (kerning_.empty()) {
    // NaN marks a pair not looked up yet, as 0 is an ordinary answer. The 191 × 191 table is made
    // on first use; the method writes to it although const, so threads sharing an atlas must take
    // turns.
    kerning_.assign(count * count, std::numeric_limits<float>::quiet_NaN());
  }
  float& known = kerning_[static_cast<std::size_t>(a) * count + static_cast<std::size_t>(b)];
  if (std::isnan(known)) {
    known = static_cast<float>(
                stbtt_GetCodepointKernAdvance(&face_.impl_->info, static_cast<int>(left), static_cast<int>(right))) *
            scale_;
  }
  return known;
}

// Bad input becomes kReplacement instead of an error. Each continuation byte adds six bits: E2 82
// AC goes 2, 130, 8364, which is U+20AC.
std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1;
      cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2;
      cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3;
      cp = b0 & 0x07;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // i + extra is the sequence's last byte. When that is missing, the whole tail becomes one
    // mark: E2 82 at the end gives one, not two.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
      // A sequence cut off by the end of the text.
      out.push_back(kReplacement);
      break;
    }
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    if (!valid) {
      out.push_back(kReplacement);
      // Skips only the lead byte, so the byte that broke the sequence is decoded afresh: C3 41
      // gives the mark, then A.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// layout_text moves its pen by the same advances and kerning, so a change here must be made there
// too, or alignment will be off.
float text_width(const FontAtlas& atlas, std::u32string_view line) {
  float width = 0.0F;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (const Glyph* g = atlas.glyph(line[i])) {
      width += g->advance;
    }
    if (i + 1 < line.size()) {
      width += atlas.kerning(line[i], line[i + 1]);
    }
  }
  return width;
}

namespace {

// Breaks one paragraph into lines no wider than `width` where spaces allow.
void wrap_paragraph(const FontAtlas& atlas, std::u32string_view paragraph, float width,
                    std::vector<std::u32string>& lines) {
  // A width of zero or less turns wrapping off.
  if (width <= 0.0F || text_width(atlas, paragraph) <= width) {
    lines.emplace_back(paragraph);
    return;
  }
  std::u32string current;
  std::size_t start = 0;
  while (start <= paragraph.size()) {
    std::size_t end = paragraph.find(U' ', start);
    if (end == std::u32string_view::npos) {
      end = paragraph.size();
    }
    const std::u32string_view word = paragraph.substr(start, end - start);
    std::u32string candidate = current.empty() ? std::u32string(word) : current + U" " + std::u32string(word);
    // A word is never split: one wider than the line gets a line to itself. At width 100, a 30
    // wide word, a 10 wide space and a 70 wide word make 110, so the second word starts a new
    // line.
    if (!current.empty() && text_width(atlas, candidate) > width) {
      lines.push_back(current);
      current = std::u32string(word);
    } else {
      current = std::move(candidate);
    }
    start = end + 1;
  }
  lines.push_back(current);
}

}  // namespace

std::vector<PlacedGlyph> layout_text(const FontAtlas& atlas, std::string_view text, const Rect& rect,
                                     TextAlignment alignment) {
  std::vector<PlacedGlyph> out;
  // Rules out an atlas without glyphs, which is why g is used below without a null check.
  if (text.empty() || atlas.glyph(U' ') == nullptr) {
    return out;
  }
  const std::u32string codepoints = decode_utf8(text);
  std::vector<std::u32string> lines;
  std::size_t start = 0;
  // The <= lets the empty piece after a final newline count as a line, so "a\n" is centred as two
  // lines.
  while (start <= codepoints.size()) {
    std::size_t end = codepoints.find(U'\n', start);
    if (end == std::u32string::npos) {
      end = codepoints.size();
    }
    wrap_paragraph(atlas, std::u32string_view(codepoints).substr(start, end - start), rect.width, lines);
    start = end + 1;
  }
  const float line_height = atlas.line_height();
  // With y 0, height 100, line height 20, ascent 15 and two lines, the block is 40 and the
  // baselines fall at 50 + 20 - 15 = 55 and at 35. Text taller than the rectangle runs over it, as
  // nothing is clipped.
  const float block = line_height * static_cast<float>(lines.size());
  // The first baseline: the block centred on the rectangle, the ascent above it.
  float baseline = rect.y + rect.height * 0.5F + block * 0.5F - atlas.ascent();
  for (const std::u32string& line : lines) {
    const float width = text_width(atlas, line);
    float pen = rect.x;
    if (alignment == TextAlignment::Center) {
      pen = rect.x + (rect.width - width) * 0.5F;
    } else if (alignment == TextAlignment::Right) {
      pen = rect.x + rect.width - width;
    }
    // Each line starts at whole coordinates. baseline itself stays unrounded, so rounding does not
    // add up from line to line.
    pen = std::round(pen);
    const float base = std::round(baseline);
    for (std::size_t i = 0; i < line.size(); ++i) {
      const Glyph* g = atlas.glyph(line[i]);
      if (line[i] != U' ' && g->right > g->left) {
        PlacedGlyph placed;
        placed.box = Rect{pen + g->left, base + g->bottom, g->right - g->left, g->top - g->bottom};
        // Atlas rows run downwards while boxes go up, so v is swapped: a glyph at v 0.1 with
        // height 0.2 has 0.3 at the box's bottom and 0.1 at its top.
        placed.uv_min = Vec2(g->uv.x, g->uv.y + g->uv.height);
        placed.uv_max = Vec2(g->uv.x + g->uv.width, g->uv.y);
        out.push_back(placed);
      }
      pen += g->advance;
      if (i + 1 < line.size()) {
        pen += atlas.kerning(line[i], line[i + 1]);
      }
    }
    baseline -= line_height;
  }
  return out;
}

}  // namespace tr
