/*
 * Checks where anchored rectangles land on screen and in which order elements are drawn. The
 * layout tests set a screen size, anchors and offsets, run a frame so the UI system resolves them,
 * and then read rect() in screen pixels with y up. The canvas scale comes from comparing the
 * screen with the design size. Other tests check that position and size are just another way to
 * write the offsets, and that the draw list follows canvases and their children.
 */
#include <gtest/gtest.h>

#include <array>

#include "UiFixture.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

// An anchored rect on a screen of some size, and where it lands.
struct LayoutCase {
  const char* name;
  Vec2 screen;
  float match;  // canvas: 0 follows the width, 1 the height
  // Anchors are fractions of the parent's rectangle: {0, 0} is its bottom left, {1, 1} its top
  // right.
  Vec2 anchor_min;
  Vec2 anchor_max;
  // Offsets are in canvas units from the matching anchor and grow with the scale. At 1920 x 1080
  // the scale is 1.5, so -210 from the right edge gives 1920 - 315 = 1605.
  Vec2 offset_min;
  Vec2 offset_max;
  Rect expected;
};

// The canvas is designed at 1280 × 720.
constexpr std::array<LayoutCase, 7> kLayoutCases{{
    {"stretch at design size", {1280, 720}, 0.5F, {0, 0}, {1, 1}, {10, 20}, {-30, -40}, {10, 20, 1240, 660}},
    {"stretch at twice the size keeps proportional margins",
     {2560, 1440},
     0.5F,
     {0, 0},
     {1, 1},
     {10, 20},
     {-30, -40},
     {20, 40, 2480, 1320}},
    {"top-right corner at 1920 x 1080",
     {1920, 1080},
     0.5F,
     {1, 1},
     {1, 1},
     {-210, -110},
     {-10, -10},
     {1605, 915, 300, 150}},
    {"centre anchor at design size",
     {1280, 720},
     0.5F,
     {0.5F, 0.5F},
     {0.5F, 0.5F},
     {-100, -50},
     {100, 50},
     {540, 310, 200, 100}},
    // Twice as wide, same height: the geometric blend gives a scale of sqrt(2).
    {"bottom-left corner on an ultra-wide screen",
     {2560, 720},
     0.5F,
     {0, 0},
     {0, 0},
     {0, 0},
     {100, 100},
     {0, 0, 141.4214F, 141.4214F}},
    {"portrait screen scaled by width",
     {720, 1280},
     0.0F,
     {0, 1},
     {1, 1},
     {0, -100},
     {0, 0},
     {0, 1223.75F, 720, 56.25F}},
    {"horizontal strip along the bottom scaled by height",
     {1600, 900},
     1.0F,
     {0, 0},
     {1, 0},
     {20, 0},
     {-20, 80},
     {25, 0, 1550, 100}},
}};
TR_PRINT_CASE_BY_NAME(LayoutCase)

class LayoutTest : public UiFixture {};

// LayoutTest already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second copy of that base.
class LayoutScreenTest : public LayoutTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutScreenTest, anchoredRectsFitEveryScreen) {
  const LayoutCase& c = GetParam();
  SceneObject& object = canvas_object->add_child("Element");
  auto& rect = object.add_component<UiRect>();
  ui->set_screen_size(c.screen);
  canvas->match_width_or_height = c.match;
  rect.anchor_min = c.anchor_min;
  rect.anchor_max = c.anchor_max;
  rect.offset_min = c.offset_min;
  rect.offset_max = c.offset_max;
  // The new screen size, match and offsets show up in rect() once a frame has run.
  frames(1);
  EXPECT_TRUE(near(rect.rect(), c.expected, 1e-2F)) << show(rect.rect()) << " expected " << show(c.expected);
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutScreenTest, ::testing::ValuesIn(kLayoutCases), CaseNamer{});

// Each rectangle starts from its parent's resolved one, and the scale applies once, not again per
// level. The panel is 600 x 450, centred at x (1920 - 600) / 2 = 660. The inner one is inset by 10
// * 1.5 = 15. The badge hangs by its right middle on the inner right edge, 675 + 570 = 1245, so
// its x is 1245 - 75 = 1170.
TEST_F(LayoutTest, nestedRectsResolveAgainstTheirParents) {
  ui->set_screen_size({1920, 1080});  // scale 1.5
  SceneObject& panel = canvas_object->add_child("Panel");
  auto& panel_rect = panel.add_component<UiRect>();
  panel_rect.set_size_delta({400, 300});  // centred by default
  SceneObject& inner = panel.add_child("Inner");
  auto& inner_rect = inner.add_component<UiRect>();
  inner_rect.stretch();
  inner_rect.offset_min = {10, 10};
  inner_rect.offset_max = {-10, -10};
  SceneObject& badge = inner.add_child("Badge");
  auto& badge_rect = badge.add_component<UiRect>();
  badge_rect.anchor_min = badge_rect.anchor_max = {1.0F, 0.5F};
  // The pivot is set before size and position, because those setters use it to work out the
  // offsets.
  badge_rect.pivot = {1.0F, 0.5F};
  badge_rect.set_size_delta({50, 50});
  badge_rect.set_anchored_position({0, 0});
  frames(1);

  EXPECT_TRUE(near(panel_rect.rect(), {660, 315, 600, 450})) << show(panel_rect.rect());
  EXPECT_TRUE(near(inner_rect.rect(), {675, 330, 570, 420})) << show(inner_rect.rect());
  EXPECT_TRUE(near(badge_rect.rect(), {1170, 502.5F, 75, 75})) << show(badge_rect.rect());
  // The canvas's own rectangle is the whole screen, whatever its anchors say.
  auto& root_rect = canvas_object->add_component<UiRect>();
  root_rect.set_size_delta({10, 10});
  frames(1);
  EXPECT_TRUE(near(root_rect.rect(), {0, 0, 1920, 1080})) << show(root_rect.rect());
}

TEST_F(LayoutTest, positionAndSizeAreOneViewOfTheOffsets) {
  UiRect a;
  a.pivot = {0.0F, 1.0F};
  a.set_anchored_position({30, -40});
  a.set_size_delta({200, 100});
  UiRect b;
  b.pivot = {0.0F, 1.0F};
  // The reverse order of the setters for a; both must end in the same offsets.
  b.set_size_delta({200, 100});
  b.set_anchored_position({30, -40});
  for (const UiRect* r : {&a, &b}) {
    // The minimum is position minus pivot times size: x is 30 - 0 * 200 = 30, y is -40 - 1 * 100 =
    // -140.
    EXPECT_EQ(r->offset_min, Vec2(30, -140));
    EXPECT_EQ(r->offset_max, Vec2(230, -40));
    EXPECT_EQ(r->anchored_position(), Vec2(30, -40));
    EXPECT_EQ(r->size_delta(), Vec2(200, 100));
  }
  // Scene files set them through reflection, as [x, y, 0].
  UiRect c;
  const TypeInfo& type = c.type();
  ASSERT_TRUE(type.field("pivot")->set(c, Vec3(0.0F, 1.0F, 0.0F)));
  ASSERT_TRUE(type.field("position")->set(c, Vec3(30, -40, 0)));
  ASSERT_TRUE(type.field("size")->set(c, Vec3(200, 100, 0)));
  EXPECT_EQ(c.offset_min, a.offset_min);
  EXPECT_EQ(c.offset_max, a.offset_max);
  // A value of the wrong type is refused with false.
  EXPECT_FALSE(type.field("size")->set(c, Value(std::string("wide"))));
}

// An element comes before its children, and a whole branch before the next sibling: FirstChild
// precedes Last although Hidden was added earlier. An inactive object takes its children out with
// it. Objects need no UiRect to be listed, but the fixture's Counter, which is under no canvas, is
// absent.
TEST_F(LayoutTest, drawListFollowsCanvasOrderThenSceneOrderAndSkipsInactive) {
  SceneObject& first = canvas_object->add_child("First");
  SceneObject& hidden = canvas_object->add_child("Hidden");
  hidden.add_child("UnderHidden");
  hidden.set_active(false);
  first.add_child("FirstChild");
  canvas_object->add_child("Last");
  SceneObject& overlay_object = runtime.active_scene()->create_object("Overlay");
  overlay_object.add_component<Canvas>().sort_order = 1;
  overlay_object.add_child("OverlayChild");
  // Drawn before the first canvas although it comes later in the scene.
  SceneObject& back_object = runtime.active_scene()->create_object("Back");
  back_object.add_component<Canvas>().sort_order = -1;
  frames(1);

  std::vector<std::string> names;
  for (const UiElement& e : ui->draw_list()) {
    names.push_back(e.object->name());
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"Back", "Canvas", "First", "FirstChild", "Last", "Overlay", "OverlayChild"}));
}

}  // namespace
}  // namespace tr::test
