#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollContent.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

class PointerTest : public UiFixture {
 protected:
  // Two overlapping buttons; Front is drawn later, so it is on top where they overlap.
  PointerTest()
      : back(button(*canvas_object, "Back", {100, 100, 300, 200})),
        front(button(*canvas_object, "Front", {300, 150, 300, 200})) {
    frames(1);
  }
  Button& back;
  Button& front;
  static constexpr Vec2 kOverlap{350, 200};
  static constexpr Vec2 kBackOnly{150, 150};
  static constexpr Vec2 kNothing{1000, 600};
};

// A change to the two buttons (or what lies over them) and which one a press on their
// overlap then hits.
struct HitCase {
  const char* name;
  std::function<void(PointerTest&, Button& back, Button& front)> arrange;
  const char* expected;  // name of the hit button's object, or nullptr
};
TR_PRINT_CASE_BY_NAME(HitCase)

std::vector<HitCase> hit_cases() {
  return {
      {"later draws on top", [](PointerTest&, Button&, Button&) {}, "Front"},
      {"unpressable button lets the press through", [](PointerTest&, Button&, Button& f) { f.pressable = false; },
       "Back"},
      {"inactive button is passed over", [](PointerTest&, Button&, Button& f) { f.object().set_active(false); },
       "Back"},
      {"disabled button component is passed over", [](PointerTest&, Button&, Button& f) { f.set_enabled(false); },
       "Back"},
      {"an icon inside a button presses the button",
       [](PointerTest&, Button&, Button& f) {
         UiFixture::element(f.object(), "Icon", {0, 0, 100, 100}).add_component<Image>();
       },
       "Front"},
      {"a raycast image drawn over both swallows the press",
       [](PointerTest& t, Button&, Button&) {
         UiFixture::element(*t.canvas_object, "Overlay", {0, 0, 1280, 720}).add_component<Image>();
       },
       nullptr},
      {"an image that is no raycast target lets it through",
       [](PointerTest& t, Button&, Button&) {
         UiFixture::element(*t.canvas_object, "Shade", {0, 0, 1280, 720}).add_component<Image>().raycast_target = false;
       },
       "Front"},
  };
}

class PointerHitTest : public PointerTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(PointerHitTest, hitTestPicksTheTopmostActivePressableButton) {
  const HitCase& c = GetParam();
  c.arrange(*this, back, front);
  frames(1);
  Button* hit = ui->hit_test(kOverlap);
  if (c.expected == nullptr) {
    EXPECT_EQ(hit, nullptr);
  } else {
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->object().name(), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Arrangements, PointerHitTest, ::testing::ValuesIn(hit_cases()), CaseNamer{});

TEST_F(PointerTest, aPressOverNoButtonHitsNothing) { EXPECT_EQ(ui->hit_test(kNothing), nullptr); }

TEST_F(PointerTest, releaseOverThePressedButtonClicksItOnce) {
  tap(kOverlap);
  EXPECT_EQ(counter->count, 1);

  // Down on one, up on another: neither is clicked.
  ui->pointer_down(kOverlap);
  frames(1);
  EXPECT_TRUE(front.pressed());
  EXPECT_EQ(front.look(), ButtonLook::Pressed);
  ui->pointer_up(kBackOnly);
  frames(1);
  EXPECT_EQ(counter->count, 1);
  EXPECT_FALSE(front.pressed());
  EXPECT_FALSE(back.pressed());

  // Leaving the button lets it go; coming back over it before the release still counts.
  ui->pointer_down(kOverlap);
  frames(1);
  ui->pointer_move(kNothing);
  frames(1);
  EXPECT_FALSE(front.pressed());
  ui->pointer_move(kOverlap);
  frames(2);
  EXPECT_TRUE(front.pressed());
  EXPECT_EQ(counter->count, 1);
  ui->pointer_up(kOverlap);
  frames(1);
  EXPECT_EQ(counter->count, 2);

  // A button that stops being pressable while held does not click.
  ui->pointer_down(kOverlap);
  frames(1);
  front.pressable = false;
  ui->pointer_up(kOverlap);
  frames(1);
  EXPECT_EQ(counter->count, 2);
}

TEST_F(PointerTest, pointerStateShowsDownAndUpForOneFrame) {
  ui->pointer_down(kNothing);
  frames(1);
  EXPECT_TRUE(ui->pointer().went_down);
  EXPECT_TRUE(ui->pointer().held);
  frames(1);
  EXPECT_FALSE(ui->pointer().went_down);
  EXPECT_TRUE(ui->pointer().held);
  ui->pointer_up(kNothing);
  frames(1);
  EXPECT_TRUE(ui->pointer().went_up);
  EXPECT_FALSE(ui->pointer().held);
  EXPECT_EQ(ui->pointer().position, kNothing);
}

TEST_F(PointerTest, eachPressInAFrameSeesThePanelsTheClicksBeforeItOpenedOrClosed) {
  // A menu button opens a full-screen panel whose close button sits at the same spot.
  const Rect spot{700, 400, 100, 100};
  button(*canvas_object, "Open", spot, "Clicks.Show");
  SceneObject& panel = element(*canvas_object, "Panel", {0, 0, 1280, 720});
  panel.add_component<Image>();
  button(panel, "Close", spot, "Clicks.Hide");
  panel.set_active(false);
  counter->panel = &panel;
  frames(1);
  // All three taps arrive before the next frame: open, close, then Front beneath.
  const Vec2 at_spot = spot.center();
  for (const Vec2 at : {at_spot, at_spot, kOverlap}) {
    ui->pointer_down(at);
    ui->pointer_up(at);
  }
  frames(1);
  EXPECT_FALSE(panel.active_self());
  EXPECT_EQ(counter->count, 3);
  // Open again; now a tap on Front's spot lands on the panel and presses nothing.
  tap(at_spot);
  tap(kOverlap);
  EXPECT_TRUE(panel.active_self());
  EXPECT_EQ(counter->count, 4);
}

TEST_F(PointerTest, pressingSelectsAndKeysMoveAndSubmitTheSelection) {
  EXPECT_EQ(ui->selected(), nullptr);
  ui->pointer_down(kBackOnly);
  ui->pointer_up(kBackOnly);
  frames(1);
  EXPECT_EQ(ui->selected(), &back.object());
  EXPECT_TRUE(back.selected());
  EXPECT_EQ(counter->count, 1);

  // Front lies to the right of (and a little above) Back.
  EXPECT_TRUE(ui->navigate(NavDirection::Right));
  EXPECT_EQ(ui->selected(), &front.object());
  EXPECT_FALSE(back.selected());
  EXPECT_FALSE(ui->navigate(NavDirection::Right));  // nothing further right
  EXPECT_EQ(ui->selected(), &front.object());
  EXPECT_TRUE(ui->submit());
  EXPECT_EQ(counter->count, 2);

  // A press on nothing clears it; so does the selected object going inactive.
  ui->pointer_down(kNothing);
  ui->pointer_up(kNothing);
  frames(1);
  EXPECT_EQ(ui->selected(), nullptr);
  EXPECT_FALSE(ui->submit());
  ui->set_selected(&back.object());
  back.object().set_active(false);
  EXPECT_EQ(ui->selected(), nullptr);
}

TEST_F(PointerTest, draggingAListScrollsItAndCancelsTheButtonPress) {
  // A 200-unit viewport over 1000 units of content anchored to its top.
  SceneObject& view = element(*canvas_object, "View", {800, 100, 200, 200});
  auto& scroll = view.add_component<ScrollContent>();
  SceneObject& content = view.add_child("Content");
  auto& content_rect = content.add_component<UiRect>();
  content_rect.anchor_min = {0, 1};
  content_rect.anchor_max = {1, 1};
  content_rect.pivot = {0.5F, 1.0F};
  content_rect.offset_min = {0, -1000};
  content_rect.offset_max = {0, 0};
  scroll.content = &content_rect;
  Button& item = button(content, "Item", {0, 900, 200, 100});  // the top row, in view
  frames(1);
  EXPECT_EQ(ui->hit_test({900, 250}), &item);
  EXPECT_EQ(scroll.max_offset(), Vec2(0, 800));

  // Small jitter keeps the press; past the threshold the list follows the finger.
  ui->pointer_down({900, 250});
  ui->pointer_move({900, 255});
  frames(1);
  EXPECT_TRUE(item.pressed());
  EXPECT_EQ(scroll.offset(), Vec2(0, 0));
  ui->pointer_move({900, 290});
  ui->pointer_up({900, 290});
  frames(1);
  EXPECT_FALSE(item.pressed());
  EXPECT_EQ(counter->count, 0);
  EXPECT_EQ(scroll.offset(), Vec2(0, 40));
  EXPECT_TRUE(near(content_rect.rect(), {800, -660, 200, 1000})) << show(content_rect.rect());

  // The item has moved up out of the viewport: the clip keeps presses there from reaching it.
  EXPECT_EQ(ui->hit_test({900, 300 + 20}), nullptr);

  // The wheel moves a vertical list by its step and never past either end.
  ui->scroll({900, 200}, 1.0F);
  frames(1);
  EXPECT_EQ(scroll.offset(), Vec2(0, 0));
  ui->scroll({900, 200}, -100.0F);
  frames(1);
  EXPECT_EQ(scroll.offset(), Vec2(0, 800));
  ui->scroll({100, 600}, 1.0F);  // outside the viewport
  frames(1);
  EXPECT_EQ(scroll.offset(), Vec2(0, 800));
}

// An immediate-mode toggle as a debug prop draws it.
class Toggle final : public ComponentOf<Toggle> {
 public:
  static void describe(Describe<Toggle>& d) { d.name("Toggle"); }
  void on_frame() override {
    if (gui_button({10, 10, 150, 100}, label)) {
      label = label == "DAY" ? "NIGHT" : "DAY";
      ++presses;
    }
  }
  std::string label = "DAY";
  int presses = 0;
};

TEST_F(PointerTest, immediateButtonsTakePressesBeforeTheCanvases) {
  // A canvas button under the immediate one (top-left corner of the screen).
  button(*canvas_object, "Under", {0, 560, 300, 160});
  auto& toggle = runtime.active_scene()->create_object("Debug").add_component<Toggle>();
  frames(1);
  ASSERT_EQ(ui->immediate_buttons().size(), 1U);
  EXPECT_EQ(ui->immediate_buttons()[0].rect, (Rect{10, 610, 150, 100}));  // from the top-left, y down

  const Vec2 inside{50, 650};
  ui->pointer_down(inside);
  frames(1);
  EXPECT_TRUE(ui->immediate_buttons()[0].pressed);
  ui->pointer_up(inside);
  frames(1);
  EXPECT_EQ(toggle.presses, 1);
  EXPECT_EQ(toggle.label, "NIGHT");
  EXPECT_EQ(counter->count, 0);
  frames(3);
  EXPECT_EQ(toggle.presses, 1);  // true on that one frame only

  // Released outside its rect: no press.
  ui->pointer_down(inside);
  ui->pointer_up({500, 650});
  frames(1);
  EXPECT_EQ(toggle.presses, 1);
}

}  // namespace
}  // namespace tr::test
