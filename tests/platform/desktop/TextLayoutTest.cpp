/*
 * Checks text handling from bytes to placed glyphs: UTF-8 decoding, line layout within a
 * rectangle, and the loading of font files. The decoding cases compare strings and need no font.
 * The layout tests share a fixture that loads a face, builds an atlas from it and hands that to
 * layout_text, then judge the result by glyph count and by the box around the glyphs. The font
 * tests feed bad input and expect a null face with a reason written to the caller's string.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/FontAtlas.h"
#include "tests/support/NamedCases.h"

namespace tr {
namespace {

// A machine may lack this file: the layout tests are then skipped, and the cut-short check in
// FontFaceTest is passed over.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Bytes and the characters they decode to.
struct Utf8Case {
  const char* name;
  std::string bytes;
  std::u32string expected;
};
TR_PRINT_CASE_BY_NAME(Utf8Case)

class Utf8DecodeTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8DecodeTest, decodesAndNeverReadsPastTheEnd) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(decode_utf8(c.bytes), c.expected);
}

// Malformed input gives U+FFFD and decoding goes on. The two bytes left of a cut sequence make one
// replacement, while a byte that breaks a sequence is kept: C3 followed by "(x" gives U+FFFD, then
// "(x". The euro literal is split before "5" because a hex escape would otherwise take that digit
// in.
INSTANTIATE_TEST_SUITE_P(Texts, Utf8DecodeTest,
                         ::testing::Values(Utf8Case{"ascii", "Go!", U"Go!"},
                                           Utf8Case{"two bytes", "caf\xC3\xA9", U"caf\u00E9"},
                                           Utf8Case{"three bytes",
                                                    "\xE2\x82\xAC"
                                                    "5",
                                                    U"\u20AC5"},
                                           Utf8Case{"four bytes", "\xF0\x9F\x9A\x9A", U"\U0001F69A"},
                                           Utf8Case{"cut short at the end", "ab\xE2\x82", U"ab\uFFFD"},
                                           Utf8Case{"bad continuation", "\xC3(x", U"\uFFFD(x"},
                                           Utf8Case{"lone continuation byte", "\x80z", U"\uFFFDz"},
                                           Utf8Case{"byte that starts nothing", "\xFFz", U"\uFFFDz"}),
                         test::CaseNamer{});

// A skip in SetUp keeps the test body from running, so the tests can dereference atlas without
// checking it.
struct TextLayoutTest : ::testing::Test {
  void SetUp() override {
    std::string why;
    face = FontFace::load(kFont, why);
    if (face == nullptr) {
      GTEST_SKIP() << "no DejaVu font here (" << why << "); install fonts-dejavu-core";
    }
    atlas = std::make_unique<FontAtlas>(*face, 24);
  }

  // The box around a run of glyphs, with y growing upwards. Each side starts at the opposite
  // extreme so that the first glyph replaces it; with no glyphs the box stays inside out, left
  // greater than right.
  struct Extent {
    float left = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
    float bottom = std::numeric_limits<float>::max();
    float top = std::numeric_limits<float>::lowest();
  };
  static Extent extent(const std::vector<PlacedGlyph>& glyphs) {
    Extent e;
    for (const PlacedGlyph& g : glyphs) {
      e.left = std::min(e.left, g.box.x);
      e.right = std::max(e.right, g.box.x + g.box.width);
      e.bottom = std::min(e.bottom, g.box.y);
      e.top = std::max(e.top, g.box.y + g.box.height);
    }
    return e;
  }

  // Declared before atlas, so it is destroyed after the atlas that was built from it.
  std::unique_ptr<FontFace> face;
  std::unique_ptr<FontAtlas> atlas;
};

TEST_F(TextLayoutTest, alignsEachLineInsideItsRectangle) {
  const Rect rect{100.0F, 50.0F, 400.0F, 60.0F};
  const Extent left = extent(layout_text(*atlas, "Cash", rect, TextAlignment::Left));
  const Extent centre = extent(layout_text(*atlas, "Cash", rect, TextAlignment::Center));
  const Extent right = extent(layout_text(*atlas, "Cash", rect, TextAlignment::Right));
  EXPECT_NEAR(left.left, rect.x, 4.0F);
  EXPECT_NEAR(right.right, rect.x + rect.width, 4.0F);
  // The middle of the ink should lie near 100 + 400 / 2 = 300. The tolerances leave room for glyph
  // boxes that don't start or end exactly at the line's edges.
  EXPECT_NEAR((centre.left + centre.right) * 0.5F, rect.x + rect.width * 0.5F, 3.0F);
  // Centred vertically too, whatever the alignment.
  for (const Extent& e : {left, centre, right}) {
    EXPECT_GT(e.bottom, rect.y);
    EXPECT_LT(e.top, rect.y + rect.height);
  }
}

TEST_F(TextLayoutTest, wrapsLongLinesAtSpaces) {
  const Rect rect{0.0F, 0.0F, 220.0F, 200.0F};
  const std::string text = "Hold the truck in the bay until the gauge fills";
  const auto glyphs = layout_text(*atlas, text, rect, TextAlignment::Left);
  const Extent e = extent(glyphs);
  EXPECT_LE(e.right, rect.width + 1.0F);
  // Several lines, stacked downwards from the first.
  EXPECT_GT(e.top - e.bottom, atlas->line_height() * 2.5F);
  // Spaces place no glyph, and wrapping must not lose or repeat a letter: 47 characters less 9
  // spaces leave 38 glyphs.
  std::size_t letters = 0;
  for (const char c : text) {
    letters += c != ' ' ? 1 : 0;
  }
  EXPECT_EQ(glyphs.size(), letters);
}

TEST_F(TextLayoutTest, keepsAWordTooWideForTheRectangleWhole) {
  const Rect rect{0.0F, 0.0F, 30.0F, 40.0F};
  const auto glyphs = layout_text(*atlas, "Diamonds", rect, TextAlignment::Left);
  // All eight letters are still placed, and the line runs out past the 30 units of width instead
  // of being broken or clipped.
  EXPECT_EQ(glyphs.size(), 8U);
  EXPECT_GT(extent(glyphs).right, rect.width);
}

TEST_F(TextLayoutTest, handlesEmptyTextsAndRectangles) {
  EXPECT_TRUE(layout_text(*atlas, "", Rect{0.0F, 0.0F, 100.0F, 20.0F}, TextAlignment::Center).empty());
  // A rectangle of no size still gets both letters. In the next check the line breaks and the
  // empty line between them add no glyphs, so only "a" and "b" count.
  EXPECT_EQ(layout_text(*atlas, "ab", Rect{}, TextAlignment::Center).size(), 2U);
  EXPECT_EQ(layout_text(*atlas, "a\n\nb", Rect{0.0F, 0.0F, 100.0F, 100.0F}, TextAlignment::Center).size(), 2U);
}

TEST(FontFaceTest, refusesFilesThatAreNoFont) {
  std::string why;
  EXPECT_EQ(FontFace::from_bytes({}, why), nullptr);
  EXPECT_FALSE(why.empty());
  // Emptied before the next attempt, so that a reason found afterwards must come from that
  // attempt.
  why.clear();
  std::vector<std::uint8_t> junk(64, 0xAB);
  EXPECT_EQ(FontFace::from_bytes(junk, why), nullptr);
  EXPECT_FALSE(why.empty());
  why.clear();
  // A real font cut short must not be read past its end.
  std::ifstream in(kFont, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration. If the font could
  // not be opened, the vector is empty and the size test below skips the check.
  std::vector<std::uint8_t> cut((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (cut.size() > 4096) {
    cut.resize(4096);
    EXPECT_EQ(FontFace::from_bytes(cut, why), nullptr);
    EXPECT_FALSE(why.empty());
  }
  why.clear();
  EXPECT_EQ(FontFace::load("/nonexistent/font.ttf", why), nullptr);
  EXPECT_NE(why.find("/nonexistent/font.ttf"), std::string::npos);
}

}  // namespace
}  // namespace tr
