#include <gtest/gtest.h>

#include <string>

#include "platform/render/AdaptiveQuality.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

constexpr double kSlow = 0.025;  // over the 16.7 ms budget
constexpr double kFast = 0.008;  // well within it
constexpr double kNear = 0.014;  // within budget, without room to spare

TEST(AdaptiveQualityTest, ultraGivesUpItsCostliestFeaturesFirstAndStopsAtItsFloor) {
  const QualityLevel ultra = quality_level(5);
  const QualityLevel floor = quality_level(AdaptiveQuality::floor_of(5));
  EXPECT_EQ(std::string(floor.name), "Medium");
  // The edge filter goes first, then the shadow map shrinks.
  ASSERT_TRUE(ultra.smooth_edges);
  EXPECT_FALSE(AdaptiveQuality::adapted(5, 1).smooth_edges);
  EXPECT_EQ(AdaptiveQuality::adapted(5, 1).shadow_resolution, ultra.shadow_resolution);
  const int all = AdaptiveQuality::step_count(5);
  ASSERT_GT(all, 3);
  const QualityLevel lowest = AdaptiveQuality::adapted(5, all);
  EXPECT_EQ(lowest.smooth_edges, floor.smooth_edges);
  EXPECT_EQ(lowest.shadow_resolution, floor.shadow_resolution);
  EXPECT_FLOAT_EQ(lowest.resolution_scale, floor.resolution_scale);
  EXPECT_FLOAT_EQ(lowest.draw_distance, floor.draw_distance);
  EXPECT_FLOAT_EQ(lowest.shadow_distance, floor.shadow_distance);
  EXPECT_EQ(lowest.point_lights, floor.point_lights);
  // Past the floor nothing more is given up; the name stays the level's.
  const QualityLevel past = AdaptiveQuality::adapted(5, all + 5);
  EXPECT_EQ(past.shadow_resolution, lowest.shadow_resolution);
  EXPECT_EQ(std::string(past.name), "Ultra");
  // Very Low is its own floor: nothing to give up.
  EXPECT_EQ(AdaptiveQuality::step_count(0), 0);
}

TEST(AdaptiveQualityTest, aLevelWhoseFloorHasNoShadowsGivesThemUpLast) {
  const int all = AdaptiveQuality::step_count(2);  // Medium, floor Low
  EXPECT_TRUE(AdaptiveQuality::adapted(2, all - 1).shadows);
  EXPECT_FALSE(AdaptiveQuality::adapted(2, all).shadows);
}

struct FrameRun {
  const char* name;
  double first;  // frame time for `first_frames`
  int first_frames;
  double then;  // and then for `then_frames`
  int then_frames;
  int steps;  // in force at the end
};

TR_PRINT_CASE_BY_NAME(FrameRun)

class AdaptiveQualityRunTest : public ::testing::TestWithParam<FrameRun> {};

TEST_P(AdaptiveQualityRunTest, stepsDownWhileFramesStayOverBudgetAndBackUpWithRoomToSpare) {
  const FrameRun& r = GetParam();
  AdaptiveQuality a;
  a.reset(5);
  for (int i = 0; i < r.first_frames; ++i) {
    (void)a.add_frame(r.first);
  }
  for (int i = 0; i < r.then_frames; ++i) {
    (void)a.add_frame(r.then);
  }
  EXPECT_EQ(a.steps(), r.steps);
  EXPECT_EQ(a.adapted(), r.steps > 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, AdaptiveQualityRunTest,
                         ::testing::Values(
                             // Each 30-frame window mostly over budget takes one step.
                             FrameRun{"fast_frames_keep_the_level", kFast, 600, kFast, 0, 0},
                             FrameRun{"one_slow_window_one_step", kSlow, 30, kNear, 30, 1},
                             FrameRun{"three_slow_windows_three_steps", kSlow, 90, kNear, 30, 3},
                             FrameRun{"a_stray_slow_frame_is_not_a_step", kFast, 29, kSlow, 1, 0},
                             FrameRun{"slow_for_long_stops_at_the_floor", kSlow, 3000, kSlow, 0,
                                      AdaptiveQuality::step_count(5)},
                             // Within budget but without room: the steps stay.
                             FrameRun{"near_the_budget_keeps_the_steps", kSlow, 60, kNear, 2000, 2},
                             // With room for 180 frames in a row: one step back.
                             FrameRun{"room_takes_a_step_back", kSlow, 60, kFast, 180, 1},
                             FrameRun{"long_room_takes_every_step_back", kSlow, 60, kFast, 400, 0}),
                         CaseNamer{});

// Frames mostly fast, with one over budget in every `every`: never a third of a short
// window, so only the share over a long window can tell.
struct ScatteredRun {
  const char* name;
  int every;
  int frames;
  int steps;  // in force at the end
};

TR_PRINT_CASE_BY_NAME(ScatteredRun)

class AdaptiveQualityScatteredTest : public ::testing::TestWithParam<ScatteredRun> {};

TEST_P(AdaptiveQualityScatteredTest, aFewLateFramesInEveryHundredStepDown) {
  const ScatteredRun& r = GetParam();
  AdaptiveQuality a;
  a.reset(5);
  for (int i = 0; i < r.frames; ++i) {
    (void)a.add_frame(i % r.every == r.every - 1 ? kSlow : kNear);
  }
  EXPECT_EQ(a.steps(), r.steps);
}

INSTANTIATE_TEST_SUITE_P(Frames, AdaptiveQualityScatteredTest,
                         ::testing::Values(
                             // 5 % late: a step for every long window of them.
                             ScatteredRun{"one_in_twenty_takes_a_step", 20, 300, 1},
                             ScatteredRun{"one_in_twenty_for_long_takes_more", 20, 900, 3},
                             ScatteredRun{"short_of_a_long_window_is_no_step", 20, 299, 0},
                             // 2 % late is within what the level may show.
                             ScatteredRun{"one_in_fifty_keeps_the_level", 50, 3000, 0}),
                         CaseNamer{});

TEST(AdaptiveQualityTest, aStepTakenBackBecauseOfScatteredLateFramesWaitsLongerToo) {
  // One step down leaves room; the step up gives a late frame in every twenty again.
  AdaptiveQuality a;
  a.reset(5);
  for (int i = 0; i < 30; ++i) {
    (void)a.add_frame(kSlow);
  }
  ASSERT_EQ(a.steps(), 1);
  int ups = 0;
  int late = 0;
  for (int frame = 0; frame < 6000; ++frame) {
    const int before = a.steps();
    const bool slow = a.steps() == 0 && frame % 20 == 0;
    late += slow ? 1 : 0;
    (void)a.add_frame(slow ? kSlow : kFast);
    ups += a.steps() < before ? 1 : 0;
  }
  // Each try costs a long window at the level above; the waits between them double.
  EXPECT_GE(ups, 2);
  EXPECT_LE(ups, 5);
  EXPECT_LT(late * 50, 6000);  // under 2 % of the frames late
}

TEST(AdaptiveQualityTest, aStepUpThatFailsWaitsTwiceAsLongBeforeTheNext) {
  // A machine where one step down is just enough: the step up overloads it again.
  AdaptiveQuality a;
  a.reset(5);
  for (int i = 0; i < 30; ++i) {
    (void)a.add_frame(kSlow);
  }
  ASSERT_EQ(a.steps(), 1);
  int ups = 0;
  for (int frame = 0; frame < 4000; ++frame) {
    const int before = a.steps();
    (void)a.add_frame(a.steps() == 0 ? kSlow : kFast);
    ups += a.steps() < before ? 1 : 0;
  }
  // Waits of 360, 720, 1440, 1920, ... frames: a handful of tries, not one every 180.
  EXPECT_GE(ups, 2);
  EXPECT_LE(ups, 4);
}

TEST(AdaptiveQualityTest, choosingALevelStartsOver) {
  AdaptiveQuality a;
  a.reset(5);
  for (int i = 0; i < 60; ++i) {
    (void)a.add_frame(kSlow);
  }
  ASSERT_EQ(a.steps(), 2);
  a.reset(3);
  EXPECT_EQ(a.steps(), 0);
  EXPECT_EQ(a.level(), 3);
  EXPECT_EQ(std::string(a.quality().name), "High");
}

}  // namespace
}  // namespace tr::test
