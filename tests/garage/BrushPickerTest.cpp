#include <gtest/gtest.h>

#include <string>

#include "garage/BrushPaint.h"
#include "platform/core/Log.h"

namespace tr::test {
namespace {

struct HueCase {
  float y;
  Color hue;
};

TEST(BrushPickerTest, theHueBarReadsFromYellowAtItsLowerEndToRedAtItsTop) {
  const HueCase cases[] = {
      {20.0F, {1.0F, 1.0F, 0.0F, 1.0F}},  // the first zone (20 <= Y < 20) is empty
      {30.0F, {0.5F, 1.0F, 0.0F, 1.0F}},   {40.0F, {0.0F, 1.0F, 0.0F, 1.0F}}, {60.0F, {0.0F, 1.0F, 1.0F, 1.0F}},
      {70.0F, {0.0F, 0.5F, 1.0F, 1.0F}},   {80.0F, {0.0F, 0.0F, 1.0F, 1.0F}}, {100.0F, {1.0F, 0.0F, 1.0F, 1.0F}},
      {119.0F, {1.0F, 0.0F, 0.05F, 1.0F}},
  };
  for (const HueCase& c : cases) {
    SCOPED_TRACE(c.y);
    const std::optional<Color> hue = BrushPaint::hue_at(c.y);
    ASSERT_TRUE(hue.has_value());
    EXPECT_NEAR(hue->r, c.hue.r, 1e-5F);
    EXPECT_NEAR(hue->g, c.hue.g, 1e-5F);
    EXPECT_NEAR(hue->b, c.hue.b, 1e-5F);
    EXPECT_EQ(hue->a, 1.0F);
  }
  for (const float outside : {19.99F, 120.0F, -5.0F}) {
    EXPECT_FALSE(BrushPaint::hue_at(outside).has_value()) << outside;
  }
}

TEST(BrushPickerTest, thePickerRectanglesAndItsReflectedHeight) {
  EXPECT_EQ(BrushPaint::kHueBar, (Rect{132.0F, 20.0F, 20.0F, 100.0F}));
  // On a 720-pixel screen: the square's top edge (20 px from the top, pointer y 700)
  // reads 120 and its bottom edge (pointer y 600) reads 20.
  EXPECT_FLOAT_EQ(BrushPaint::picker_y(700.0F, 720.0F), 120.0F);
  EXPECT_FLOAT_EQ(BrushPaint::picker_y(600.0F, 720.0F), 20.0F);
  // Half-open: the lower edges are inside, the upper ones not.
  EXPECT_TRUE(BrushPaint::kSquare.contains(Vec2(20.0F, 20.0F)));
  EXPECT_FALSE(BrushPaint::kSquare.contains(Vec2(120.0F, 50.0F)));
  EXPECT_FALSE(BrushPaint::kSquare.contains(Vec2(50.0F, 120.0F)));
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

TEST(BrushPickerTest, thePaintColourMixesTheHueTowardsItsGreyLevel) {
  const Color red{1.0F, 0.0F, 0.0F, 1.0F};
  const PaintCase cases[] = {
      {"the defaults give white (the first stroke's quirk)", red, 1.0F, 1.0F, {1.0F, 1.0F, 1.0F, 0.7F}},
      {"right edge, half height: the hue less a half, unclamped", red, 0.0F, 0.5F, {0.5F, -0.5F, -0.5F, 0.7F}},
      {"right edge, top: the hue itself", red, 0.0F, 1.0F, {1.0F, 0.0F, 0.0F, 0.7F}},
      {"left edge: the grey level", {0.0F, 0.5F, 1.0F, 1.0F}, 1.0F, 0.25F, {0.25F, 0.25F, 0.25F, 0.7F}},
      {"RR beyond the edge is clamped", red, 3.0F, 0.5F, {0.5F, 0.5F, 0.5F, 0.7F}},
  };
  for (const PaintCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Color paint = BrushPaint::paint_color(c.hue, c.rr, c.hh, 0.7F);
    EXPECT_NEAR(paint.r, c.paint.r, 1e-5F);
    EXPECT_NEAR(paint.g, c.paint.g, 1e-5F);
    EXPECT_NEAR(paint.b, c.paint.b, 1e-5F);
    EXPECT_EQ(paint.a, c.paint.a);
  }
}

TEST(BrushPickerTest, aBrushIndexOutsideTheListStampsNothingAndLogsOnce) {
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
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace tr::test
