#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "platform/automation/Harness.h"
#include "platform/input/InputRouter.h"
#include "tests/platform/ui/UiFixture.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ScriptRunner.h"

namespace tr::test {
namespace {

// A button on a screen of twice the canvas's size, behind the router the game uses, and
// a scroll view, so the commands' canvas units have to be mapped to reach them.
struct InputCommandsTest : UiFixture, ScriptRunner {
  InputCommandsTest() : ScriptRunner(runtime, store) {
    auto router = std::make_shared<InputRouter>(runtime);
    runtime.add_system(router);
    router->set_screen_size(Vec2(2560.0F, 1440.0F));
    // Canvas area x 100..300, y 100..200 from the top.
    button(*canvas_object, "Button", Rect{100.0F, 520.0F, 200.0F, 100.0F});
    frames(1);
  }
};

TEST_F(InputCommandsTest, thePointerClicksWhatAMouseWouldClick) {
  ASSERT_TRUE(run("pointer down 200 150\npointer up\nframes 1\n")) << out.str();
  EXPECT_EQ(counter->count, 1);
  // Dragged off the button before the release: no click, as with a mouse.
  ASSERT_TRUE(run("pointer down 200 150\npointer move 600 400\npointer up\nframes 1\n")) << out.str();
  EXPECT_EQ(counter->count, 1);
  // Hovering is a move without a press, and reaches the pointer axes.
  ASSERT_TRUE(run("pointer move 610 390\nframes 1\n")) << out.str();
  EXPECT_FLOAT_EQ(runtime.input().axis("Mouse X"), 10.0F * kMouseAxisPerPixel);
  EXPECT_EQ(counter->count, 1);
}

TEST_F(InputCommandsTest, keysAndTheWheelHoldWhatTheKeyboardAndMouseHold) {
  ASSERT_TRUE(run("key down Space\nkey down Up\nscroll -1\nframes 1\n")) << out.str();
  EXPECT_TRUE(runtime.input().key("Space"));
  EXPECT_EQ(runtime.input().axis("Jump"), 1.0F);
  EXPECT_EQ(runtime.input().axis("Vertical"), 1.0F);
  EXPECT_FLOAT_EQ(runtime.input().axis("Mouse ScrollWheel"), -kScrollAxisPerNotch);
  ASSERT_TRUE(run("key up Space\nkey up Up\nframes 1\n")) << out.str();
  EXPECT_FALSE(runtime.input().key("Space"));
  EXPECT_EQ(runtime.input().axis("Vertical"), 0.0F);
}

// A malformed or out-of-place input script and what its error says.
struct BadLineCase {
  const char* script;
  const char* says;
};
[[maybe_unused]] inline void PrintTo(const BadLineCase& c, std::ostream* out) { *out << c.script; }

struct InputCommandsBadLineTest : InputCommandsTest, ::testing::WithParamInterface<BadLineCase> {};

TEST_P(InputCommandsBadLineTest, badLinesAreErrors) {
  const BadLineCase& c = GetParam();
  out.str("");
  EXPECT_FALSE(run(c.script));
  EXPECT_EQ(errors, 1);
  EXPECT_NE(out.str().find(c.says), std::string::npos) << out.str();
}

// Each case is named after its script ("pointerDownTen10").
INSTANTIATE_TEST_SUITE_P(
    Lines, InputCommandsBadLineTest,
    ::testing::Values(BadLineCase{"pointer down 1300 10\n", "off the 1280x720 canvas"},
                      BadLineCase{"pointer down ten 10\n", "pointer takes X Y"},
                      BadLineCase{"pointer down 10\n", "usage: pointer down X Y"},
                      BadLineCase{"pointer up\n", "pointer up without the pointer down"},
                      BadLineCase{"pointer down 1 1\npointer down 2 2\n", "pointer down while the pointer is down"},
                      BadLineCase{"pointer press 1 1\n", "usage: pointer down X Y"},
                      BadLineCase{"scroll lots\n", "scroll takes a number of wheel notches"},
                      BadLineCase{"key down Hyper\n", "unknown key Hyper"},
                      BadLineCase{"key press Space\n", "usage: key down NAME"}),
    [](const ::testing::TestParamInfo<BadLineCase>& info) { return case_name(info.param.script); });

}  // namespace
}  // namespace tr::test
