/*
 * Pins down how an Image limits its fill amount and which outline fill_shape builds from it.
 * Tables of named cases feed the parameterised tests. The shape tests set method, origin and
 * amount on a fresh Image, then compare the outline of one shared rectangle with corners worked
 * out by hand. Points are compared in order, so the starting corner and the winding count too. A
 * last test follows a bar fill into texture coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

// A fill amount set on an image and the amount it then holds.
struct FillAmountCase {
  const char* name;
  float set;
  float expected;
};
TR_PRINT_CASE_BY_NAME(FillAmountCase)

class ImageFillAmountTest : public ::testing::TestWithParam<FillAmountCase> {};

TEST_P(ImageFillAmountTest, fillAmountStaysInsideZeroToOne) {
  const FillAmountCase& c = GetParam();
  Image image;
  const FieldInfo* field = image.type().field("fill_amount");
  ASSERT_NE(field, nullptr);
  image.set_fill_amount(c.set);
  EXPECT_EQ(image.fill_amount(), c.expected);
  // Scene data and the harness set it through reflection: the same limits hold.
  image.set_fill_amount(0.5F);
  // The 0.5 set just before is no case's expected amount, so a write that changed nothing would
  // fail below. Out-of-range input and NaN still return true: the value is limited, not refused.
  ASSERT_TRUE(field->set(image, c.set));
  EXPECT_EQ(field->get(image).as<float>(), c.expected);
}

// NaN has its own case because it fails every ordered comparison, so a clamp built on those alone
// can hand it back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Amounts, ImageFillAmountTest,
    ::testing::Values(FillAmountCase{"a quarter", 0.25F, 0.25F}, FillAmountCase{"below zero", -0.5F, 0.0F},
                      FillAmountCase{"above one", 1.7F, 1.0F}, FillAmountCase{"just above one", 1.0F + 0.007F, 1.0F},
                      FillAmountCase{"not a number", std::numeric_limits<float>::quiet_NaN(), 0.0F}),
    CaseNamer{});

void expect_points(const FillShape& shape, const std::vector<Vec2>& expected) {
  // Stops the loop from indexing past a shorter shape; being fatal, it leaves this helper but not
  // the calling test.
  ASSERT_EQ(shape.points.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("point " + std::to_string(i));
    EXPECT_NEAR(shape.points[i].x, expected[i].x, 1e-3F);
    EXPECT_NEAR(shape.points[i].y, expected[i].y, 1e-3F);
  }
}

// A 200 x 100 rectangle at (100, 50), filled a quarter (bars) or by each case's amount
// (radial).
const Rect kFillRect{100, 50, 200, 100};

// A bar fill's method and origin edge, and the corners of its quarter fill.
struct BarCase {
  const char* name;
  FillMethod method;
  // 0 is the left or bottom edge, 1 the right or top.
  int origin;
  std::vector<Vec2> points;
};
TR_PRINT_CASE_BY_NAME(BarCase)

class ImageBarFillTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(ImageBarFillTest, barFillsGrowFromTheirOriginEdge) {
  const BarCase& c = GetParam();
  Image image;
  image.set_fill_amount(0.25F);
  image.fill_method = c.method;
  image.fill_origin = c.origin;
  expect_points(image.fill_shape(kFillRect), c.points);
}

// A quarter of the width is 50, so the bar from the right spans x 250 to 300; a quarter of the
// height is 25, so the one from the top spans y 125 to 150. Corners run anticlockwise from the
// bottom left, with y up.
INSTANTIATE_TEST_SUITE_P(
    Bars, ImageBarFillTest,
    ::testing::Values(
        BarCase{"horizontal from the left", FillMethod::Horizontal, 0, {{100, 50}, {150, 50}, {150, 150}, {100, 150}}},
        BarCase{"horizontal from the right", FillMethod::Horizontal, 1, {{250, 50}, {300, 50}, {300, 150}, {250, 150}}},
        BarCase{"vertical from the bottom", FillMethod::Vertical, 0, {{100, 50}, {300, 50}, {300, 75}, {100, 75}}},
        BarCase{"vertical from the top", FillMethod::Vertical, 1, {{100, 125}, {300, 125}, {300, 150}, {100, 150}}},
        BarCase{
            "no fill method ignores the amount", FillMethod::None, 0, {{100, 50}, {300, 50}, {300, 150}, {100, 150}}}),
    CaseNamer{});

TEST(ImageTest, anEmptyBarFillHasNoShape) {
  Image image;
  image.fill_method = FillMethod::Horizontal;
  image.set_fill_amount(0.0F);
  EXPECT_TRUE(image.fill_shape(kFillRect).empty());
}

// A radial fill's origin, direction and amount, and the points of its shape after the
// centre; the rectangle's corners are at +-100, +-50 from its centre (200, 100).
struct RadialCase {
  const char* name;
  // 0 is the bottom, 1 the right, 2 the top, 3 the left.
  int origin;
  bool clockwise;
  float amount;
  std::vector<Vec2> points;
};
TR_PRINT_CASE_BY_NAME(RadialCase)

class ImageRadialFillTest : public ::testing::TestWithParam<RadialCase> {};

TEST_P(ImageRadialFillTest, radialFillSweepsPastTheCornersOfTheRect) {
  const RadialCase& k = GetParam();
  Image image;
  image.fill_method = FillMethod::Radial;
  image.fill_origin = k.origin;
  image.fill_clockwise = k.clockwise;
  image.set_fill_amount(k.amount);
  // The shape is a fan: the centre comes first, then the points along the edge in sweep order.
  std::vector<Vec2> expected{Vec2{200, 100}};
  expected.insert(expected.end(), k.points.begin(), k.points.end());
  expect_points(image.fill_shape(kFillRect), expected);
}

// Angles are measured as if the rectangle were square, so an eighth of a turn leads from the
// middle of an edge to a corner even at 200 x 100. Three eighths clockwise from (300, 100) pass
// the corner (300, 50) and end on (100, 50). A sweep that ends on a corner lists it once, and the
// middle of an edge appears only as a start or an end.
INSTANTIATE_TEST_SUITE_P(
    Sweeps, ImageRadialFillTest,
    ::testing::Values(
        RadialCase{"quarter clockwise from the top", 2, true, 0.25F, {{200, 150}, {300, 150}, {300, 100}}},
        RadialCase{
            "half anticlockwise from the bottom", 0, false, 0.5F, {{200, 50}, {300, 50}, {300, 150}, {200, 150}}},
        RadialCase{"an eighth reaches a corner exactly", 3, true, 0.125F, {{100, 100}, {100, 150}}},
        RadialCase{"quarter clockwise from the right", 1, true, 0.25F, {{300, 100}, {300, 50}, {200, 50}}},
        RadialCase{"three eighths clockwise from the right ends on a corner",
                   1,
                   true,
                   0.375F,
                   {{300, 100}, {300, 50}, {100, 50}}},
        RadialCase{"full circle closes on its start",
                   2,
                   true,
                   1.0F,
                   {{200, 150}, {300, 150}, {300, 50}, {100, 50}, {100, 150}, {200, 150}}}),
    CaseNamer{});

TEST(ImageTest, fillUvsFollowTheSpriteArea) {
  // The sprite is the upper-right quarter of a 64 × 64 texture.
  auto texture = Texture::create("atlas", 64, 64);
  auto sprite = std::make_shared<Sprite>("gauge", texture, Rect{32, 32, 32, 32});
  Image image;
  // The image gets a plain pointer, so the local shared_ptr has to live until fill_shape has run.
  image.sprite = sprite.get();
  image.fill_method = FillMethod::Horizontal;
  image.set_fill_amount(0.5F);
  const FillShape shape = image.fill_shape({0, 0, 100, 40});
  ASSERT_EQ(shape.uvs.size(), 4U);
  EXPECT_EQ(shape.uvs[0], Vec2(0.5F, 0.5F));
  // The sprite covers u 0.5 to 1, and half of that span ends at 0.5 + 0.5 * 0.5 = 0.75; v keeps
  // its full range.
  EXPECT_EQ(shape.uvs[1], Vec2(0.75F, 0.5F));
  EXPECT_EQ(shape.uvs[2], Vec2(0.75F, 1.0F));
  EXPECT_EQ(shape.uvs[3], Vec2(0.5F, 1.0F));
}

}  // namespace
}  // namespace tr::test
