#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/HouseAds.h"
#include "platform/input/InputRecording.h"
#include "platform/input/InputRouter.h"
#include "tests/platform/ui/UiFixture.h"
#include "tests/support/NamedCases.h"

namespace tr {
namespace {

// A UI on a screen twice the canvas's size, so canvas units and pixels differ, with
// the router added before it as the game adds it.
struct RouterTest : test::UiFixture {
  RouterTest() {
    auto r = std::make_shared<InputRouter>(runtime);
    router = r.get();
    runtime.add_system(r);
    router->set_screen_size(Vec2(2560.0F, 1440.0F));
    // Design units from the bottom-left corner, drawn at twice the size: the canvas
    // area x 100..300, y 100..200 from the top.
    button(*canvas_object, "Button", Rect{100.0F, 520.0F, 200.0F, 100.0F});
    frames(1);
  }
  InputRouter* router = nullptr;
};

TEST_F(RouterTest, pointerInCanvasUnitsPressesTheButtonUnderIt) {
  // Canvas positions from the top-left corner: the button covers x 100..300, y 100..200.
  router->pointer_down(0, Vec2(200.0F, 150.0F));
  router->pointer_up(0, Vec2(200.0F, 150.0F));
  frames(1);
  EXPECT_EQ(counter->count, 1);
  // Mirrored in y, the same x: nothing there.
  router->pointer_down(0, Vec2(200.0F, 570.0F));
  router->pointer_up(0, Vec2(200.0F, 570.0F));
  frames(1);
  EXPECT_EQ(counter->count, 1);
}

TEST_F(RouterTest, losingFocusEndsAPressWithoutAClick) {
  router->pointer_down(0, Vec2(200.0F, 150.0F));
  router->key_down(Key::Up);
  frames(1);
  ASSERT_TRUE(runtime.input().key("Up"));
  router->focus_lost(false);
  frames(1);
  EXPECT_EQ(counter->count, 0);
  EXPECT_FALSE(router->pointer_held(0));
  EXPECT_FALSE(runtime.input().key("Up"));
  EXPECT_EQ(runtime.input().axis("Vertical"), 0.0F);
}

TEST_F(RouterTest, keysHoldAxesAndNamedKeysAndPointerTravelIsPerFrame) {
  router->key_down(Key::Space);
  router->key_down(Key::Left);
  router->pointer_move(0, Vec2(600.0F, 300.0F));
  router->pointer_move(0, Vec2(610.0F, 290.0F));
  frames(1);
  EXPECT_TRUE(runtime.input().key("Space"));
  EXPECT_EQ(runtime.input().axis("Jump"), 1.0F);
  EXPECT_EQ(runtime.input().axis("Horizontal"), -1.0F);
  // Ten units right and ten up (canvas y grows downwards, the axis upwards).
  EXPECT_FLOAT_EQ(runtime.input().axis("Mouse X"), 10.0F * kMouseAxisPerPixel);
  EXPECT_FLOAT_EQ(runtime.input().axis("Mouse Y"), 10.0F * kMouseAxisPerPixel);
  router->scroll(2.0F);
  frames(1);
  EXPECT_EQ(runtime.input().axis("Mouse X"), 0.0F);
  EXPECT_FLOAT_EQ(runtime.input().axis("Mouse ScrollWheel"), 2.0F * kScrollAxisPerNotch);
  router->key_up(Key::Space);
  EXPECT_FALSE(runtime.input().key("Space"));
}

TEST_F(RouterTest, tiltIsLeftAloneUntilAPointerOrSensorSteers) {
  runtime.input().set_axis("Tilt", 0.5F);
  frames(2);
  EXPECT_EQ(runtime.input().axis("Tilt"), 0.5F);
  router->pointer_move(0, Vec2(960.0F, 300.0F));
  frames(1);
  EXPECT_FLOAT_EQ(runtime.input().axis("Tilt"), 0.5F * 2.0F - 0.5F);
  router->sensor_tilt(-0.25F);
  frames(1);
  EXPECT_FLOAT_EQ(runtime.input().axis("Tilt"), -0.25F);
  // The sensor holds the tilt for half a second, then the pointer steers again.
  frames(40);
  EXPECT_FLOAT_EQ(runtime.input().axis("Tilt"), 0.5F);
}

TEST_F(RouterTest, recorderHearsEventsAndAxesWrittenBetweenFramesAtTheirFrame) {
  std::vector<TimedInputEvent> heard;
  router->set_recorder([&](std::uint64_t frame, const InputEvent& e) { heard.push_back({frame, e}); });
  const std::uint64_t start = runtime.time().frame_count;
  router->key_down(Key::W);
  frames(2);
  // An autopilot or the harness holds an axis; the router's own writes are not heard.
  runtime.input().set_axis("Horizontal", 0.75F);
  frames(3);
  router->key_up(Key::W);
  frames(1);
  const std::vector<TimedInputEvent> expected{
      {start, InputEvent{.key = Key::W, .kind = InputEvent::Kind::KeyDown}},
      {start + 2, InputEvent{.value = 0.75F, .name = "Horizontal", .kind = InputEvent::Kind::Axis}},
      {start + 5, InputEvent{.key = Key::W, .kind = InputEvent::Kind::KeyUp}},
  };
  EXPECT_EQ(heard, expected);
}

// The same with the house ads, an interstitial loaded and ready to show.
struct RouterUnderAdsTest : RouterTest {
  RouterUnderAdsTest() {
    HouseAds::Settings settings;
    settings.load_delay = 0.0;
    ads = std::make_shared<HouseAds>(settings);
    runtime.add_system(ads);
    interstitial = ads->mobile().request_interstitial("unit", {});
    frames(1);
  }
  void show() {
    ASSERT_TRUE(ads->mobile().show_interstitial(interstitial));
    frames(1);
    ASSERT_TRUE(runtime.screen_covered());
  }
  // Where a part of the panel is, in canvas units.
  Vec2 canvas_point(Rect AdsPanelLayout::*part) const {
    const AdsPanelLayout l = layout_ads_panel(ads->showing(), router->screen_size());
    return router->to_canvas((l.*part).center());
  }
  std::shared_ptr<HouseAds> ads;
  HouseAds::AdId interstitial = 0;
};

TEST_F(RouterUnderAdsTest, theKeysGoToTheAdAndTheGameGetsThemAsTheyAreWhenItCloses) {
  router->key_down(Key::Up);
  frames(1);
  ASSERT_EQ(runtime.input().axis("Vertical"), 1.0F);
  show();
  router->key_up(Key::Up);
  router->key_down(Key::Left);
  router->pointer_move(0, Vec2(900.0F, 300.0F));
  router->pointer_move(0, Vec2(950.0F, 320.0F));
  router->scroll(3.0F);
  frames(2);
  // Nothing of it reaches the game while the ad shows.
  EXPECT_EQ(runtime.input().axis("Vertical"), 1.0F);
  EXPECT_EQ(runtime.input().axis("Horizontal"), 0.0F);
  EXPECT_FALSE(runtime.input().key("Left"));
  EXPECT_EQ(runtime.input().axis("Mouse X"), 0.0F);
  EXPECT_EQ(runtime.input().axis("Mouse ScrollWheel"), 0.0F);
  router->key_down(Key::Escape);
  router->key_up(Key::Escape);
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::None);
  frames(1);
  // Up was let go and Left is held: the game has that now, and no stale motion.
  EXPECT_EQ(runtime.input().axis("Vertical"), 0.0F);
  EXPECT_EQ(runtime.input().axis("Horizontal"), -1.0F);
  EXPECT_TRUE(runtime.input().key("Left"));
  EXPECT_EQ(runtime.input().axis("Mouse X"), 0.0F);
  EXPECT_EQ(runtime.input().axis("Mouse ScrollWheel"), 0.0F);
  EXPECT_EQ(counter->count, 0);
}

TEST_F(RouterUnderAdsTest, aPressTheGameHeldEndsWithoutAClickAndPressesOnTheAdStayTheAds) {
  router->pointer_down(0, Vec2(200.0F, 150.0F));
  frames(1);
  show();
  // Let go over the button, under the ad: no click.
  router->pointer_up(0, Vec2(200.0F, 150.0F));
  frames(1);
  EXPECT_EQ(counter->count, 0);
  EXPECT_FALSE(runtime.input().pointer_button().held);
  // The button under the ad's backdrop gets nothing either; Enter does not press the
  // selected button of the game.
  router->pointer_down(0, Vec2(200.0F, 150.0F));
  router->pointer_up(0, Vec2(200.0F, 150.0F));
  frames(1);
  EXPECT_EQ(counter->count, 0);
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::Interstitial);
}

// How the player takes the ad's call to action: "click" on it or "Enter".
struct ActionCase {
  const char* name;
};
TR_PRINT_CASE_BY_NAME(ActionCase)

struct RouterCallToActionTest : RouterUnderAdsTest, ::testing::WithParamInterface<ActionCase> {};

TEST_P(RouterCallToActionTest, theCallToActionOpensTheAdvertisedPageAndClosesTheAd) {
  const std::string how = GetParam().name;
  const std::string page = HouseAds::action_address();
  ASSERT_FALSE(page.empty());
  runtime.host().open_address("about:blank");
  show();
  if (how == "click") {
    const Vec2 action = canvas_point(&AdsPanelLayout::action);
    router->pointer_down(0, action);
    EXPECT_TRUE(router->ads_overlay().action_held());
    router->pointer_up(0, action);
  } else {
    router->key_down(Key::Enter);
    router->key_up(Key::Enter);
  }
  EXPECT_EQ(runtime.host().last_opened(), page);
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::None);
  frames(1);
  EXPECT_FALSE(runtime.screen_covered());
  EXPECT_EQ(counter->count, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, RouterCallToActionTest, ::testing::Values(ActionCase{"click"}, ActionCase{"Enter"}),
                         test::CaseNamer{});

}  // namespace
}  // namespace tr
