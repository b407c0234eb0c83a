/*
 * Checks how long a toast stays up, that a newer one replaces it, and that odd durations are
 * limited. The toast runs as a system of the test runtime, so its time passes only as the tests
 * step frames.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/ui/Toast.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

// TestRuntime is a base, so runtime exists before the toast takes its clock.
struct ToastTest : ::testing::Test, TestRuntime {
  ToastTest() : toast(std::make_shared<Toast>(runtime.time())) { runtime.add_system(toast); }
  std::shared_ptr<Toast> toast;
};

TEST_F(ToastTest, showsForItsDurationInRealTimeEvenWhenPaused) {
  for (const int seconds : {1, 2, 3}) {
    for (const double scale : {1.0, 0.0}) {
      SCOPED_TRACE(std::to_string(seconds) + " s at time scale " + std::to_string(scale));
      runtime.set_time_scale(scale);
      frames(1);
      toast->show("Video Ad Not Available", ToastPosition::Bottom, seconds);
      // Stops one frame short at 60 frames a second: 2 s is 119 frames still showing, and the
      // 120th ends it.
      frames(seconds * 60 - 1);
      ASSERT_NE(toast->current(), nullptr);
      EXPECT_EQ(toast->current()->text, "Video Ad Not Available");
      EXPECT_EQ(toast->current()->position, ToastPosition::Bottom);
      frames(1);
      EXPECT_EQ(toast->current(), nullptr);
      EXPECT_EQ(toast->remaining(), 0.0);
    }
  }
}

TEST_F(ToastTest, aNewerToastReplacesTheOneShowing) {
  toast->show("first", ToastPosition::Top, 3);
  seconds(1.0);
  show_toast("100 Coins Added", ToastPosition::Bottom, 1);
  ASSERT_NE(toast->current(), nullptr);
  EXPECT_EQ(toast->current()->text, "100 Coins Added");
  seconds(1.0);
  // The first one's time is not over, but it does not come back.
  EXPECT_EQ(toast->current(), nullptr);
}

TEST_F(ToastTest, durationOutsideOneToThreeSecondsIsHeldAndLogged) {
  // The log is global, so a line left by an earlier test could otherwise satisfy the check.
  Log::global().clear_history();
  toast->show("long", ToastPosition::Top, 9);
  EXPECT_TRUE(Log::global().contains("9 s is not 1, 2 or 3"));
  EXPECT_EQ(toast->current()->seconds, 3);
  toast->show("short", ToastPosition::Top, 0);
  EXPECT_EQ(toast->current()->seconds, 1);
}

}  // namespace
}  // namespace tr::test
