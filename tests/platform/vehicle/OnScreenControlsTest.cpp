/*
 * Builds a small screen of driving controls, touches it with simulated pointers and checks which
 * panels show and what reaches the Horizontal, Vertical and Jump axes. Controls wires the widgets
 * up by hand and shares its UiSystem with the runtime, so a test picks a mode, sends pointer
 * events to that system, runs frames and reads the axes back. Each test runs at least one frame
 * between a touch and the check on it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/OnScreenControls.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

// The driving controls on a 1280 × 720 canvas, one panel per mode, each widget at a
// fixed screen area.
struct Controls : TestRuntime {
  Controls() : ui(std::make_shared<UiSystem>(Vec2(1280.0F, 720.0F))) {
    runtime.add_system(ui);
    SceneObject& canvas = runtime.active_scene()->create_object("Canvas");
    canvas.add_component<Canvas>();
    SceneObject& hud = element(canvas, "Controls", {0, 0, 1280, 720});
    controls = &hud.add_component<OnScreenControls>();
    // The names matter as much as the pointers below: the panel tests look these children up by
    // name and compare them with the name in each case.
    SceneObject& buttons = element(hud, "Buttons", {0, 0, 1280, 720});
    SceneObject& wheel = element(hud, "Wheel", {0, 0, 1280, 720});
    SceneObject& tilt = element(hud, "Tilt", {0, 0, 1280, 720});
    SceneObject& joystick = element(hud, "Joystick", {0, 0, 1280, 720});
    SceneObject& pedals = element(hud, "Pedals", {0, 0, 1280, 720});
    controls->buttons_panel = &buttons;
    controls->wheel_panel = &wheel;
    controls->tilt_panel = &tilt;
    controls->joystick_panel = &joystick;
    controls->pedals_panel = &pedals;
    // Areas are x, y, width and height, and the panels start at (0, 0), so they read as screen
    // points: Right below covers x 200 to 320 and y 40 to 160, and a touch at (260, 100) hits it.
    controls->left_button = &element(buttons, "Left", {40, 40, 120, 120}).add_component<Button>();
    controls->right_button = &element(buttons, "Right", {200, 40, 120, 120}).add_component<Button>();
    controls->accelerate_button = &element(pedals, "Accelerate", {1120, 40, 120, 160}).add_component<Button>();
    controls->brake_button = &element(pedals, "Brake", {960, 40, 120, 160}).add_component<Button>();
    controls->handbrake_button = &element(pedals, "Handbrake", {960, 240, 120, 120}).add_component<Button>();
    controls->steering_wheel = &element(wheel, "SteeringWheel", {100, 100, 200, 200}).add_component<Image>();
    controls->joystick_area = &element(joystick, "Pad", {100, 100, 200, 200}).add_component<Image>();
    // The knob is a sibling of the pad, not its child, so both use the same coordinates: 175 + 50
    // / 2 = 200 puts its middle on the middle of the pad.
    controls->joystick_knob =
        element(*controls->joystick_area->object().parent(), "Knob", {175, 175, 50, 50}).get_component<UiRect>();
  }

  // With both anchors at zero the offsets are plain distances from one corner of the parent, so
  // the area keeps its size whatever the parent's size is.
  static SceneObject& element(SceneObject& parent, const std::string& name, const Rect& area) {
    SceneObject& object = parent.add_child(name);
    auto& r = object.add_component<UiRect>();
    r.anchor_min = Vec2(0.0F);
    r.anchor_max = Vec2(0.0F);
    r.offset_min = area.min();
    r.offset_max = area.max();
    return object;
  }

  // Two frames run after the change, so the controls have seen the new mode before a test checks a
  // panel or touches a widget.
  void mode(ControlMode m) {
    runtime.globals().control_mode = m;
    frames(2);
  }
  [[nodiscard]] float axis(const char* name) { return runtime.input().axis(name); }

  // The same object the runtime updates, kept here so that tests can send it pointer events.
  std::shared_ptr<UiSystem> ui;
  OnScreenControls* controls = nullptr;
};

// A control mode, the panel it shows and whether the pedals show with it.
struct PanelCase {
  ControlMode mode;
  const char* shown;
  bool pedals;
};
// GoogleTest finds this by argument-dependent lookup and prints the panel's name for a failing
// case instead of its raw bytes.
[[maybe_unused]] inline void PrintTo(const PanelCase& c, std::ostream* out) { *out << c.shown; }

class OnScreenControlsPanelTest : public ::testing::TestWithParam<PanelCase> {};

TEST_P(OnScreenControlsPanelTest, showsThePanelOfTheControlMode) {
  const PanelCase& k = GetParam();
  Controls c;
  // The arrow buttons' labelled plates drawn by another canvas: only the arrow mode
  // shows them, so nothing prints over the wheel or the tilt hint.
  SceneObject& plates = c.runtime.active_scene()->create_object("Plates");
  // The plates hang under another object, so hiding the Buttons panel cannot hide them; the
  // controls have to switch them through this list.
  c.controls->arrow_looks = {&plates.add_child("Left"), &plates.add_child("Right")};
  c.mode(k.mode);
  for (const char* panel : {"Buttons", "Wheel", "Tilt", "Joystick"}) {
    const SceneObject* o = c.controls->object().find_child(panel);
    EXPECT_EQ(o->active_self(), std::string(panel) == k.shown) << panel;
  }
  // The joystick gives Vertical by itself, so its mode is the one that goes without pedals.
  EXPECT_EQ(c.controls->object().find_child("Pedals")->active_self(), k.pedals);
  for (const Ref<SceneObject>& look : c.controls->arrow_looks) {
    EXPECT_EQ(look->active_self(), k.mode == ControlMode::Buttons) << look->name();
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, OnScreenControlsPanelTest,
                         ::testing::Values(PanelCase{ControlMode::Buttons, "Buttons", true},
                                           PanelCase{ControlMode::Wheel, "Wheel", true},
                                           PanelCase{ControlMode::Tilt, "Tilt", true},
                                           PanelCase{ControlMode::Joystick, "Joystick", false}),
                         [](const ::testing::TestParamInfo<PanelCase>& info) { return case_name(info.param.shown); });

// The same controls switched from mode to mode show each mode's panel in turn.
TEST(OnScreenControlsTest, switchingModesSwapsThePanels) {
  // One set of controls goes through all the modes, so a panel left on by the previous mode fails
  // here, which a fresh set for each mode would not show.
  Controls c;
  for (const auto& [mode, shown] :
       {std::pair{ControlMode::Joystick, "Joystick"}, std::pair{ControlMode::Wheel, "Wheel"},
        std::pair{ControlMode::Buttons, "Buttons"}}) {
    SCOPED_TRACE(shown);
    c.mode(mode);
    for (const char* panel : {"Buttons", "Wheel", "Tilt", "Joystick"}) {
      EXPECT_EQ(c.controls->object().find_child(panel)->active_self(), std::string(panel) == shown) << panel;
    }
  }
}

struct Touch {
  enum Kind { Down, Move, Up } kind;
  Vec2 at;
  int pointer = 0;
};

// Tilt is an input, set before the touches; horizontal, vertical and jump are the axis values
// expected after the last touch.
struct FeedCase {
  const char* name;
  ControlMode mode;
  std::vector<Touch> touches;  // each followed by a frame
  float tilt;
  float horizontal;
  float vertical;
  float jump;
};

TR_PRINT_CASE_BY_NAME(FeedCase)

std::vector<FeedCase> feed_cases() {
  // y grows upwards. The wheel and the pad both have their middle at (200, 200) and a radius of
  // 100. Going from (290, 200) to (200, 110) is 90 degrees clockwise, expected as 90 / 270 = 0.333
  // of full lock. The joystick at (300, 300) is 141 away, past the rim, so it is cut back to
  // length 1, or 0.707 on each axis; at (200, 150) it is 50 / 100 down, so -0.5. A tilt of 0.4
  // gives 0.6, while -0.9 stops at the limit of -1.
  return {
      {"arrow and pedal held",
       ControlMode::Buttons,
       {{Touch::Down, {260, 100}, 0}, {Touch::Down, {1180, 100}, 1}},
       0.0F,
       1.0F,
       1.0F,
       0.0F},
      {"left arrow, brake and handbrake",
       ControlMode::Buttons,
       {{Touch::Down, {100, 100}, 0}, {Touch::Down, {1000, 100}, 1}, {Touch::Down, {1000, 300}, 2}},
       0.0F,
       -1.0F,
       -1.0F,
       1.0F},
      {"released buttons ask for nothing",
       ControlMode::Buttons,
       {{Touch::Down, {260, 100}, 0}, {Touch::Up, {260, 100}, 0}},
       0.0F,
       0.0F,
       0.0F,
       0.0F},
      {"a finger sliding off an arrow lets it go",
       ControlMode::Buttons,
       {{Touch::Down, {260, 100}, 0}, {Touch::Move, {640, 500}, 0}},
       0.0F,
       0.0F,
       0.0F,
       0.0F},
      // From the wheel's right edge round to its bottom: a quarter turn clockwise.
      {"the wheel turned a quarter clockwise",
       ControlMode::Wheel,
       {{Touch::Down, {290, 200}, 0}, {Touch::Move, {270, 140}, 0}, {Touch::Move, {200, 110}, 0}},
       0.0F,
       90.0F / 270.0F,
       0.0F,
       0.0F},
      {"the wheel turned anticlockwise",
       ControlMode::Wheel,
       {{Touch::Down, {290, 200}, 0}, {Touch::Move, {270, 260}, 0}, {Touch::Move, {200, 290}, 0}},
       0.0F,
       -90.0F / 270.0F,
       0.0F,
       0.0F},
      {"tilt steers, pedals drive", ControlMode::Tilt, {{Touch::Down, {1180, 100}, 0}}, 0.4F, 0.6F, 1.0F, 0.0F},
      {"hard tilt is full lock", ControlMode::Tilt, {}, -0.9F, -1.0F, 0.0F, 0.0F},
      {"joystick pushed up and right to its rim",
       ControlMode::Joystick,
       {{Touch::Down, {200, 200}, 0}, {Touch::Move, {300, 300}, 0}},
       0.0F,
       0.70710678F,
       0.70710678F,
       0.0F},
      {"joystick half way down",
       ControlMode::Joystick,
       {{Touch::Down, {200, 200}, 0}, {Touch::Move, {200, 150}, 0}},
       0.0F,
       0.0F,
       -0.5F,
       0.0F},
  };
}

class OnScreenControlsFeedTest : public ::testing::TestWithParam<FeedCase> {};

TEST_P(OnScreenControlsFeedTest, feedTheAxesFromTheirWidgets) {
  const FeedCase& k = GetParam();
  Controls c;
  c.runtime.input().set_axis("Tilt", k.tilt);
  c.mode(k.mode);
  for (const Touch& t : k.touches) {
    switch (t.kind) {
      case Touch::Down:
        c.ui->pointer_down(t.at, t.pointer);
        break;
      case Touch::Move:
        c.ui->pointer_move(t.at, t.pointer);
        break;
      case Touch::Up:
        c.ui->pointer_up(t.at, t.pointer);
        break;
    }
    // A frame after each touch lets the controls see a press and the move that follows it as
    // separate events, not just the final position.
    c.frames(1);
  }
  EXPECT_NEAR(c.axis("Horizontal"), k.horizontal, 0.02F);
  EXPECT_NEAR(c.axis("Vertical"), k.vertical, 0.02F);
  EXPECT_NEAR(c.axis("Jump"), k.jump, 1e-4F);
}

INSTANTIATE_TEST_SUITE_P(Touches, OnScreenControlsFeedTest, ::testing::ValuesIn(feed_cases()), CaseNamer{});

TEST(OnScreenControlsTest, theWheelReturnsToTheCentreWhenLetGo) {
  Controls c;
  c.mode(ControlMode::Wheel);
  c.ui->pointer_down({290, 200});
  c.frames(1);
  c.ui->pointer_move({200, 110});
  c.frames(1);
  // Proves the wheel really was turned (a quarter turn gives about 0.333), since the zeros below
  // would also hold for a wheel that never moved.
  ASSERT_GT(c.axis("Horizontal"), 0.3F);
  c.ui->pointer_up({200, 110});
  c.seconds(0.5);
  // Compared exactly: the wheel has to arrive at zero within the half second, not just come close
  // to it.
  EXPECT_EQ(c.axis("Horizontal"), 0.0F);
  EXPECT_EQ(c.controls->wheel_angle(), 0.0F);
}

TEST(OnScreenControlsTest, untouchedControlsLeaveAnAxisHeldElsewhere) {
  Controls c;
  c.mode(ControlMode::Buttons);
  c.runtime.input().set_axis("Vertical", 1.0F);  // the keyboard, or the harness
  // Thirty frames without a touch: controls that wrote zero while idle would wipe out the held
  // value.
  c.frames(30);
  EXPECT_EQ(c.axis("Vertical"), 1.0F);
  c.ui->pointer_down({1000, 100});  // brake
  c.frames(1);
  // A touched pedal wins over the value set from elsewhere.
  EXPECT_EQ(c.axis("Vertical"), -1.0F);
  c.ui->pointer_up({1000, 100});
  c.frames(1);
  // Letting go leaves the axis at zero; the 1.0 set before the touch does not come back.
  EXPECT_EQ(c.axis("Vertical"), 0.0F);
}

}  // namespace
}  // namespace tr::test
