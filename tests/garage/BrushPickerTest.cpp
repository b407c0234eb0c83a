/*
 * Checks the colour picker's arithmetic without a scene: the hue read at a height on the bar, the
 * picker's rectangles, the position picked in the square, and the paint colour mixed from these.
 * The functions chain in that order, with the hue and the two square values feeding paint_color. A
 * last test covers the brush lookup, which returns null and logs once for indices outside the
 * list.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "garage/BrushPaint.h"
#include "platform/core/Log.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

// A height on the hue bar and the hue read there (none off the bar).
struct HueCase {
  const char* name;
  float y;
  std::optional<Color> hue;
};
TR_PRINT_CASE_BY_NAME(HueCase)

class BrushPickerHueTest : public ::testing::TestWithParam<HueCase> {};

TEST_P(BrushPickerHueTest, theHueBarReadsFromYellowAtItsLowerEndToRedAtItsTop) {
  const HueCase& c = GetParam();
  const std::optional<Color> hue = BrushPaint::hue_at(c.y);
  if (!c.hue) {
    EXPECT_FALSE(hue.has_value());
    // An empty result has no colour to compare, so the case ends here.
    return;
  }
  ASSERT_TRUE(hue.has_value());
  EXPECT_NEAR(hue->r, c.hue->r, 1e-5F);
  EXPECT_NEAR(hue->g, c.hue->g, 1e-5F);
  EXPECT_NEAR(hue->b, c.hue->b, 1e-5F);
  EXPECT_EQ(hue->a, 1.0F);
}

// Colours blend linearly over steps of 20: 30 lies halfway from yellow at 20 to green at 40, so
// red is 0.5. At 119, blue has fallen to (120 - 119) / 20 = 0.05. The bar includes 20 but not 120.
INSTANTIATE_TEST_SUITE_P(
    Heights, BrushPickerHueTest,
    ::testing::Values(
        // The first zone (20 <= Y < 20) is empty.
        HueCase{"yellow at 20", 20.0F, Color{1.0F, 1.0F, 0.0F, 1.0F}},
        HueCase{"30", 30.0F, Color{0.5F, 1.0F, 0.0F, 1.0F}}, HueCase{"40", 40.0F, Color{0.0F, 1.0F, 0.0F, 1.0F}},
        HueCase{"60", 60.0F, Color{0.0F, 1.0F, 1.0F, 1.0F}}, HueCase{"70", 70.0F, Color{0.0F, 0.5F, 1.0F, 1.0F}},
        HueCase{"80", 80.0F, Color{0.0F, 0.0F, 1.0F, 1.0F}}, HueCase{"100", 100.0F, Color{1.0F, 0.0F, 1.0F, 1.0F}},
        HueCase{"nearly red at 119", 119.0F, Color{1.0F, 0.0F, 0.05F, 1.0F}},
        HueCase{"just below the bar", 19.99F, std::nullopt}, HueCase{"at its top", 120.0F, std::nullopt},
        HueCase{"negative", -5.0F, std::nullopt}),
    CaseNamer{});

TEST(BrushPickerTest, thePickerRectanglesAndItsReflectedHeight) {
  // Spans 132 to 152 across and 20 to 120 up, the same heights as the square.
  EXPECT_EQ(BrushPaint::kHueBar, (Rect{132.0F, 20.0F, 20.0F, 100.0F}));
  // On a 720-pixel screen: the square's top edge (20 px from the top, pointer y 700)
  // reads 120 and its bottom edge (pointer y 600) reads 20.
  EXPECT_FLOAT_EQ(BrushPaint::picker_y(700.0F, 720.0F), 120.0F);
  // Both readings fit pointer y less screen height plus 140: 600 - 720 + 140 = 20.
  EXPECT_FLOAT_EQ(BrushPaint::picker_y(600.0F, 720.0F), 20.0F);
  // Half-open: the lower edges are inside, the upper ones not.
  EXPECT_TRUE(BrushPaint::kSquare.contains(Vec2(20.0F, 20.0F)));
  EXPECT_FALSE(BrushPaint::kSquare.contains(Vec2(120.0F, 50.0F)));
  EXPECT_FALSE(BrushPaint::kSquare.contains(Vec2(50.0F, 120.0F)));
  // The first value runs backwards, from 1 at the left edge to 0 at the right; the second rises
  // from 0 at height 20 to 1 at 120, so 70 gives 0.5.
  const Vec2 left_top = BrushPaint::square_pick(20.0F, 120.0F);
  EXPECT_FLOAT_EQ(left_top.x, 1.0F);
  EXPECT_FLOAT_EQ(left_top.y, 1.0F);
  const Vec2 right_middle = BrushPaint::square_pick(120.0F, 70.0F);
  EXPECT_FLOAT_EQ(right_middle.x, 0.0F);
  EXPECT_FLOAT_EQ(right_middle.y, 0.5F);
}

struct PaintCase {
  const char* name;
  Color hue;
  float rr;
  float hh;
  Color paint;
};
TR_PRINT_CASE_BY_NAME(PaintCase)

constexpr Color kRed{1.0F, 0.0F, 0.0F, 1.0F};
// The rows fit a blend from the hue less (1 - hh) to the grey level hh, weighted by rr, which is
// held to at most 1. For red with rr 0 and hh 0.5, red is 1 - 0.5 = 0.5 and green is 0 - 0.5 =
// -0.5, kept negative.
const PaintCase kPaints[] = {
    {"the defaults give white (the first stroke's quirk)", kRed, 1.0F, 1.0F, {1.0F, 1.0F, 1.0F, 0.7F}},
    {"right edge, half height: the hue less a half, unclamped", kRed, 0.0F, 0.5F, {0.5F, -0.5F, -0.5F, 0.7F}},
    {"right edge, top: the hue itself", kRed, 0.0F, 1.0F, {1.0F, 0.0F, 0.0F, 0.7F}},
    {"left edge: the grey level", {0.0F, 0.5F, 1.0F, 1.0F}, 1.0F, 0.25F, {0.25F, 0.25F, 0.25F, 0.7F}},
    {"RR beyond the edge is clamped", kRed, 3.0F, 0.5F, {0.5F, 0.5F, 0.5F, 0.7F}},
};

class BrushPickerPaintTest : public ::testing::TestWithParam<PaintCase> {};

TEST_P(BrushPickerPaintTest, thePaintColourMixesTheHueTowardsItsGreyLevel) {
  const PaintCase& c = GetParam();
  // The last argument becomes the alpha unchanged, whatever the mix.
  const Color paint = BrushPaint::paint_color(c.hue, c.rr, c.hh, 0.7F);
  EXPECT_NEAR(paint.r, c.paint.r, 1e-5F);
  EXPECT_NEAR(paint.g, c.paint.g, 1e-5F);
  EXPECT_NEAR(paint.b, c.paint.b, 1e-5F);
  EXPECT_EQ(paint.a, c.paint.a);
}

INSTANTIATE_TEST_SUITE_P(Picks, BrushPickerPaintTest, ::testing::ValuesIn(kPaints), CaseNamer{});

TEST(BrushPickerTest, aBrushIndexOutsideTheListStampsNothingAndLogsOnce) {
  // A bare painter with no camera or scene will do, as the lookup needs just the brush list.
  BrushPaint painter;
  auto dot = Texture::create("Dot", 4, 4, Color::white());
  Log::global().clear_history();
  EXPECT_EQ(painter.brush_at(0), nullptr);  // an empty list
  painter.brush.emplace_back(dot.get());
  EXPECT_EQ(painter.brush_at(0), dot.get());
  EXPECT_EQ(painter.brush_at(1), nullptr);
  EXPECT_EQ(painter.brush_at(-1), nullptr);
  int lines = 0;
  for (const std::string& line : Log::global().history()) {
    lines += line.find("BrushPaint: BrushInt") != std::string::npos ? 1 : 0;
  }
  // Three lookups missed, with indices 0, 1 and -1. One line means that neither a different index
  // nor the successful lookup in between makes the painter log again.
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace tr::test
