#include <gtest/gtest.h>

#include <vector>

#include "app/FramePacer.h"

namespace tr::test {
namespace {

// Runs frames that each take `work` seconds (one value per frame) through the pacer on
// a simulated clock; returns when each frame started.
std::vector<double> frame_starts(FramePacer& pacer, const std::vector<double>& work) {
  std::vector<double> starts;
  double now = 0.0;
  for (const double w : work) {
    starts.push_back(now);
    now += w;
    now += pacer.wait_after(now);
  }
  return starts;
}

TEST(FramePacerTest, quickFramesStartOneRefreshApart) {
  FramePacer pacer(60.0);
  const std::vector<double> starts = frame_starts(pacer, std::vector<double>(10, 0.003));
  for (std::size_t i = 2; i < starts.size(); ++i) {
    EXPECT_NEAR(starts[i] - starts[i - 1], 1.0 / 60.0, 1e-9) << i;
  }
}

TEST(FramePacerTest, anUnknownRefreshPacesAtSixtyAndAFasterDisplayFaster) {
  EXPECT_DOUBLE_EQ(FramePacer(0.0).period(), 1.0 / 60.0);
  EXPECT_DOUBLE_EQ(FramePacer(-5.0).period(), 1.0 / 60.0);
  EXPECT_DOUBLE_EQ(FramePacer(144.0).period(), 1.0 / 144.0);
}

TEST(FramePacerTest, aSlightlyLateFrameIsFollowedAtOnceAndTheScheduleKept) {
  FramePacer pacer(50.0);  // 20 ms
  // Frames of 5, 25 (late by 5), 5, 5 ms.
  const std::vector<double> starts = frame_starts(pacer, {0.005, 0.005, 0.025, 0.005, 0.005, 0.005});
  // The late frame ends 5 ms past the next deadline: the next frame starts at once,
  // the one after that back on the 20 ms grid.
  const double g2 = starts[2];
  EXPECT_NEAR(starts[3], g2 + 0.025, 1e-9);
  EXPECT_NEAR(starts[4], g2 + 0.040, 1e-9);
  EXPECT_NEAR(starts[5], g2 + 0.060, 1e-9);
}

TEST(FramePacerTest, aFrameMoreThanAPeriodLateStartsTheScheduleAgainWithoutABurst) {
  FramePacer pacer(50.0);
  // A 100 ms stall: the frames after it are paced from its end, not rushed to catch up.
  const std::vector<double> starts = frame_starts(pacer, {0.005, 0.005, 0.100, 0.005, 0.005, 0.005});
  EXPECT_NEAR(starts[3], starts[2] + 0.100, 1e-9);
  EXPECT_NEAR(starts[4] - starts[3], 0.020, 1e-9);
  EXPECT_NEAR(starts[5] - starts[4], 0.020, 1e-9);
}

}  // namespace
}  // namespace tr::test
