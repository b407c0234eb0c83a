#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

namespace tr::test {
namespace {

TEST(ImageTest, fillAmountStaysInsideZeroToOne) {
  struct Case {
    float set;
    float expected;
  };
  constexpr std::array<Case, 5> kCases{{{0.25F, 0.25F},
                                        {-0.5F, 0.0F},
                                        {1.7F, 1.0F},
                                        {1.0F + 0.007F, 1.0F},
                                        {std::numeric_limits<float>::quiet_NaN(), 0.0F}}};
  Image image;
  const FieldInfo* field = image.type().field("fill_amount");
  ASSERT_NE(field, nullptr);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.set));
    image.set_fill_amount(c.set);
    EXPECT_EQ(image.fill_amount(), c.expected);
    // Scene data and the harness set it through reflection: the same limits hold.
    image.set_fill_amount(0.5F);
    ASSERT_TRUE(field->set(image, c.set));
    EXPECT_EQ(field->get(image).as<float>(), c.expected);
  }
}

void expect_points(const FillShape& shape, const std::vector<Vec2>& expected) {
  ASSERT_EQ(shape.points.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("point " + std::to_string(i));
    EXPECT_NEAR(shape.points[i].x, expected[i].x, 1e-3F);
    EXPECT_NEAR(shape.points[i].y, expected[i].y, 1e-3F);
  }
}

TEST(ImageTest, barFillsGrowFromTheirOriginEdge) {
  const Rect rect{100, 50, 200, 100};
  struct Case {
    const char* name;
    FillMethod method;
    int origin;
    std::vector<Vec2> points;
  };
  const std::vector<Case> cases{
      {"horizontal from the left", FillMethod::Horizontal, 0, {{100, 50}, {150, 50}, {150, 150}, {100, 150}}},
      {"horizontal from the right", FillMethod::Horizontal, 1, {{250, 50}, {300, 50}, {300, 150}, {250, 150}}},
      {"vertical from the bottom", FillMethod::Vertical, 0, {{100, 50}, {300, 50}, {300, 75}, {100, 75}}},
      {"vertical from the top", FillMethod::Vertical, 1, {{100, 125}, {300, 125}, {300, 150}, {100, 150}}},
      {"no fill method ignores the amount", FillMethod::None, 0, {{100, 50}, {300, 50}, {300, 150}, {100, 150}}},
  };
  Image image;
  image.set_fill_amount(0.25F);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image.fill_method = c.method;
    image.fill_origin = c.origin;
    expect_points(image.fill_shape(rect), c.points);
  }
  image.fill_method = FillMethod::Horizontal;
  image.set_fill_amount(0.0F);
  EXPECT_TRUE(image.fill_shape(rect).empty());
}

TEST(ImageTest, radialFillSweepsPastTheCornersOfTheRect) {
  // A 200 × 100 rectangle centred on (200, 100): corners are at ±100, ±50.
  const Rect rect{100, 50, 200, 100};
  const Vec2 c{200, 100};
  struct Case {
    const char* name;
    int origin;
    bool clockwise;
    float amount;
    std::vector<Vec2> points;  // after the centre
  };
  const std::vector<Case> cases{
      {"quarter clockwise from the top", 2, true, 0.25F, {{200, 150}, {300, 150}, {300, 100}}},
      {"half anticlockwise from the bottom", 0, false, 0.5F, {{200, 50}, {300, 50}, {300, 150}, {200, 150}}},
      {"an eighth reaches a corner exactly", 3, true, 0.125F, {{100, 100}, {100, 150}}},
      {"quarter clockwise from the right", 1, true, 0.25F, {{300, 100}, {300, 50}, {200, 50}}},
      {"three eighths clockwise from the right ends on a corner", 1, true, 0.375F, {{300, 100}, {300, 50}, {100, 50}}},
      {"full circle closes on its start",
       2,
       true,
       1.0F,
       {{200, 150}, {300, 150}, {300, 50}, {100, 50}, {100, 150}, {200, 150}}},
  };
  Image image;
  image.fill_method = FillMethod::Radial;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    image.fill_origin = k.origin;
    image.fill_clockwise = k.clockwise;
    image.set_fill_amount(k.amount);
    std::vector<Vec2> expected{c};
    expected.insert(expected.end(), k.points.begin(), k.points.end());
    expect_points(image.fill_shape(rect), expected);
  }
}

TEST(ImageTest, fillUvsFollowTheSpriteArea) {
  // The sprite is the upper-right quarter of a 64 × 64 texture.
  auto texture = Texture::create("atlas", 64, 64);
  auto sprite = std::make_shared<Sprite>("gauge", texture, Rect{32, 32, 32, 32});
  Image image;
  image.sprite = sprite.get();
  image.fill_method = FillMethod::Horizontal;
  image.set_fill_amount(0.5F);
  const FillShape shape = image.fill_shape({0, 0, 100, 40});
  ASSERT_EQ(shape.uvs.size(), 4U);
  EXPECT_EQ(shape.uvs[0], Vec2(0.5F, 0.5F));
  EXPECT_EQ(shape.uvs[1], Vec2(0.75F, 0.5F));
  EXPECT_EQ(shape.uvs[2], Vec2(0.75F, 1.0F));
  EXPECT_EQ(shape.uvs[3], Vec2(0.5F, 1.0F));
}

}  // namespace
}  // namespace tr::test
