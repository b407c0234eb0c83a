/*
 * Checks how key, gamepad and pointer state becomes named axis values. Events go into an InputMap,
 * which holds them until apply writes the axes to an Input; some tests ask the map's own axis
 * method instead and need no Input. Keys and sticks are held state, written when their axis
 * changes, so that values set by others survive in between. Pointer and wheel motion adds up
 * between calls to apply and is used up by it.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/Input.h"
#include "platform/input/InputMap.h"
#include "tests/support/NamedCases.h"

namespace tr {
namespace {

// Keys held together, and the three axis values expected after a single apply.
struct KeyCase {
  const char* name;
  std::vector<Key> held;
  float horizontal;
  float vertical;
  float jump;
};

TR_PRINT_CASE_BY_NAME(KeyCase)

class InputMapKeysTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(InputMapKeysTest, keysDriveTheAxes) {
  const KeyCase& c = GetParam();
  InputMap map;
  Input input;
  for (const Key k : c.held) {
    map.key_down(k);
  }
  map.apply(input);
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), c.horizontal);
  EXPECT_FLOAT_EQ(input.axis("Vertical"), c.vertical);
  EXPECT_FLOAT_EQ(input.axis("Jump"), c.jump);
}

// Each direction counts once however many of its keys are down, and opposite directions are
// summed: Left with A gives -1, not -2, while A with Right gives -1 + 1 = 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, InputMapKeysTest,
    ::testing::Values(KeyCase{"nothing held", {}, 0.0F, 0.0F, 0.0F},
                      KeyCase{"left arrow", {Key::Left}, -1.0F, 0.0F, 0.0F}, KeyCase{"A", {Key::A}, -1.0F, 0.0F, 0.0F},
                      KeyCase{"right arrow", {Key::Right}, 1.0F, 0.0F, 0.0F}, KeyCase{"D", {Key::D}, 1.0F, 0.0F, 0.0F},
                      KeyCase{"up arrow", {Key::Up}, 0.0F, 1.0F, 0.0F}, KeyCase{"W", {Key::W}, 0.0F, 1.0F, 0.0F},
                      KeyCase{"down arrow", {Key::Down}, 0.0F, -1.0F, 0.0F}, KeyCase{"S", {Key::S}, 0.0F, -1.0F, 0.0F},
                      KeyCase{"space", {Key::Space}, 0.0F, 0.0F, 1.0F},
                      KeyCase{"left and right cancel", {Key::Left, Key::Right}, 0.0F, 0.0F, 0.0F},
                      KeyCase{"A and right arrow cancel", {Key::A, Key::Right}, 0.0F, 0.0F, 0.0F},
                      KeyCase{"left arrow and A are one full step", {Key::Left, Key::A}, -1.0F, 0.0F, 0.0F},
                      KeyCase{"up and down cancel", {Key::W, Key::Down}, 0.0F, 0.0F, 0.0F},
                      KeyCase{"diagonal with handbrake", {Key::Up, Key::D, Key::Space}, 1.0F, 1.0F, 1.0F},
                      KeyCase{"keys that drive nothing", {Key::Escape, Key::Enter, Key::F11}, 0.0F, 0.0F, 0.0F}),
    test::CaseNamer{});

TEST(InputMapTest, releasingAndLosingFocusLetGo) {
  InputMap map;
  Input input;
  map.key_down(Key::Left);
  map.key_down(Key::Up);
  // Puts -1 and 1 into the input first, so the zeros checked later show that letting go was
  // written, not that the axes were never touched.
  map.apply(input);
  map.key_up(Key::Left);
  map.apply(input);
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.0F);
  EXPECT_FLOAT_EQ(input.axis("Vertical"), 1.0F);
  // Up is still down here with no key_up sent for it; this call alone must bring Vertical back to
  // 0.
  map.release_all();
  map.apply(input);
  EXPECT_FLOAT_EQ(input.axis("Vertical"), 0.0F);
}

// The on-screen controls write an axis only when they change it; the keyboard must not
// wipe what they hold while no key moves.
TEST(InputMapTest, writesHeldAxesOnlyWhenTheyChange) {
  InputMap map;
  Input input;
  input.set_axis("Vertical", 1.0F);  // held from the start, before any key moved
  // Nothing is held and nothing has changed, so even the first apply must leave the 1 alone rather
  // than write an initial 0.
  map.apply(input);
  EXPECT_FLOAT_EQ(input.axis("Vertical"), 1.0F);
  input.set_axis("Horizontal", 0.7F);  // a finger on the steering wheel
  map.apply(input);
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.7F);
  // A key that moves takes the axis over from the 0.7 set by hand. Its release then writes 0; the
  // earlier 0.7 does not come back.
  map.key_down(Key::Right);
  map.apply(input);
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), 1.0F);
  map.key_up(Key::Right);
  map.apply(input);
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.0F);
}

// Raw stick and trigger readings with the two axes expected from them. Sticks run from -1 to 1,
// with left_y negative when pushed away; triggers run from 0 to 1.
struct PadCase {
  const char* name;
  float left_x;
  float left_y;
  float trigger_left;
  float trigger_right;
  float horizontal;
  float vertical;
};

TR_PRINT_CASE_BY_NAME(PadCase)

class InputMapGamepadTest : public ::testing::TestWithParam<PadCase> {};

// Reads the map directly, without apply. The comparison allows a small error because the dead zone
// rescaling is not exact in floats.
TEST_P(InputMapGamepadTest, gamepadSticksAndTriggers) {
  const PadCase& c = GetParam();
  InputMap map;
  map.set_gamepad_axis(GamepadAxis::LeftX, c.left_x);
  map.set_gamepad_axis(GamepadAxis::LeftY, c.left_y);
  map.set_gamepad_axis(GamepadAxis::TriggerLeft, c.trigger_left);
  map.set_gamepad_axis(GamepadAxis::TriggerRight, c.trigger_right);
  EXPECT_NEAR(map.axis("Horizontal"), c.horizontal, 1e-5F);
  EXPECT_NEAR(map.axis("Vertical"), c.vertical, 1e-5F);
}

// The cases fit a dead zone of 0.15 with the rest stretched back to full range: (0.575 - 0.15) /
// (1 - 0.15) = 0.5. Triggers give right minus left, so 0.5 against 0.5 is 0. In the last case the
// stick pulls back at about -0.18 and the triggers give 0.9; the value of larger size wins and the
// two are not summed.
INSTANTIATE_TEST_SUITE_P(
    Pads, InputMapGamepadTest,
    ::testing::Values(PadCase{"centred", 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F},
                      PadCase{"inside the dead zone", 0.1F, -0.12F, 0.0F, 0.0F, 0.0F, 0.0F},
                      PadCase{"full right", 1.0F, 0.0F, 0.0F, 0.0F, 1.0F, 0.0F},
                      PadCase{"half left, past the dead zone rescaled", -0.575F, 0.0F, 0.0F, 0.0F, -0.5F, 0.0F},
                      PadCase{"stick pushed away drives forward", 0.0F, -1.0F, 0.0F, 0.0F, 0.0F, 1.0F},
                      PadCase{"right trigger accelerates", 0.0F, 0.0F, 0.0F, 0.6F, 0.0F, 0.6F},
                      PadCase{"left trigger brakes", 0.0F, 0.0F, 0.8F, 0.0F, 0.0F, -0.8F},
                      PadCase{"both triggers cancel", 0.0F, 0.0F, 0.5F, 0.5F, 0.0F, 0.0F},
                      PadCase{"the stronger of stick and triggers", 0.0F, 0.3F, 0.0F, 0.9F, 0.0F, 0.9F}),
    test::CaseNamer{});

TEST(InputMapTest, theRightStickHoldsTheLookAxesWithUpPositive) {
  InputMap map;
  Input input;
  map.set_gamepad_axis(GamepadAxis::RightX, 0.1F);   // inside the dead zone
  map.set_gamepad_axis(GamepadAxis::RightY, -1.0F);  // pushed away
  map.apply(input);
  EXPECT_FLOAT_EQ(input.axis("Look X"), 0.0F);
  EXPECT_FLOAT_EQ(input.axis("Look Y"), 1.0F);
  // The right stick must not leak into the steering axis, which belongs to the left one.
  EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.0F);
  // Forgets the stick while it is still pushed, as no centred reading is sent; the next apply has
  // to write the 0.
  map.clear_gamepad();
  map.apply(input);
  EXPECT_FLOAT_EQ(input.axis("Look Y"), 0.0F);
}

// The key and the stick are summed and then limited: 1 + 1 stays at 1, and 1 - 1 gives 0.
TEST(InputMapTest, keysAndGamepadAddUpWithinRange) {
  InputMap map;
  map.key_down(Key::Right);
  map.set_gamepad_axis(GamepadAxis::LeftX, 1.0F);
  EXPECT_FLOAT_EQ(map.axis("Horizontal"), 1.0F);
  map.set_gamepad_axis(GamepadAxis::LeftX, -1.0F);
  EXPECT_FLOAT_EQ(map.axis("Horizontal"), 0.0F);
}

TEST(InputMapTest, pointerMotionAndWheelArePerFrame) {
  InputMap map;
  Input input;
  // Motions within a frame add up, here to 30 + 20 = 50 across and -10 + 0 = -10 down the other
  // axis, and are scaled only as axis values.
  map.add_pointer_motion(30.0F, -10.0F);
  map.add_pointer_motion(20.0F, 0.0F);
  map.add_wheel(2.0F);
  map.apply(input);
  EXPECT_FLOAT_EQ(input.axis("Mouse X"), 50.0F * kMouseAxisPerPixel);
  EXPECT_FLOAT_EQ(input.axis("Mouse Y"), -10.0F * kMouseAxisPerPixel);
  EXPECT_FLOAT_EQ(input.axis("Mouse ScrollWheel"), 2.0F * kScrollAxisPerNotch);
  // With no new motion the second apply must write zeros; otherwise the last movement would go on
  // for as long as the pointer rests.
  map.apply(input);
  EXPECT_FLOAT_EQ(input.axis("Mouse X"), 0.0F);
  EXPECT_FLOAT_EQ(input.axis("Mouse Y"), 0.0F);
  EXPECT_FLOAT_EQ(input.axis("Mouse ScrollWheel"), 0.0F);
}

}  // namespace
}  // namespace tr
