/*
 * Exercises routines, the coroutines that the runtime resumes as frames advance: timed waits,
 * next-frame waits, awaiting a child, and ending with the owner or its scene. A test makes a
 * Waiter, starts one of its routines and advances frames of 1/60 second; the routine reports back
 * by storing the unscaled time in finished_at.
 */
#include <gtest/gtest.h>

#include "Probe.h"

namespace tr::test {
namespace {

class Waiter final : public ComponentOf<Waiter> {
 public:
  static void describe(Describe<Waiter>& d) {
    d.name("Waiter");
    d.handler("Later", &Waiter::Later);
  }

  // Not a coroutine itself, as it awaits nothing: it passes on the one scaled() makes. Having no
  // parameters lets it be invoked with an empty argument list.
  Routine Later() { return scaled(1.0); }

  Routine scaled(double seconds) {
    co_await wait_seconds(seconds);
    // The unscaled clock is recorded even for a scaled wait, so time spent frozen shows up in the
    // result.
    finished_at = Runtime::current().time().unscaled_time;
  }
  Routine real(double seconds) {
    co_await wait_real_seconds(seconds);
    finished_at = Runtime::current().time().unscaled_time;
  }
  Routine counter() {
    for (int i = 1; i <= 3; ++i) {
      // Yields 10, 20 and 30; an awaiting routine receives only the last.
      co_yield i * 10;
    }
  }
  Routine parent() {
    std::any last = co_await counter();
    // The cast throws if the child's last value is not an int, so it must match what counter()
    // yields.
    child_result = std::any_cast<int>(last);
    finished_at = Runtime::current().time().unscaled_time;
  }
  Routine frames_then_done() {
    co_await next_frame();
    co_await next_frame();
    finished_at = Runtime::current().time().unscaled_time;
  }

  // Negative means not finished yet, since the clock never reads below zero.
  double finished_at = -1.0;
  int child_result = 0;
};

class RoutineTest : public ::testing::Test, public RuntimeFixture {
 protected:
  // Each call makes another object, so a test calls it once and keeps the reference.
  Waiter& waiter() {
    SceneObject& object = runtime.active_scene()->create_object("W");
    return object.add_component<Waiter>();
  }
};

TEST_F(RoutineTest, scaledWaitIsHeldAtTimeScaleZeroAndEndsTwoSecondsAfterResume) {
  Waiter& w = waiter();
  runtime.set_time_scale(0.0);
  w.start_routine(w.scaled(2.0));
  frames(600);  // ten seconds frozen
  EXPECT_LT(w.finished_at, 0.0);
  runtime.set_time_scale(1.0);
  const double resumed = runtime.time().unscaled_time;
  // 119 frames are about 1.983 seconds, just short of the wait; the next one completes 2.0. The
  // frozen time must not count.
  frames(119);
  EXPECT_LT(w.finished_at, 0.0);
  frames(1);
  EXPECT_NEAR(w.finished_at - resumed, 2.0, 1e-9);
}

TEST_F(RoutineTest, realWaitIgnoresTheTimeScale) {
  Waiter& w = waiter();
  runtime.set_time_scale(0.0);
  w.start_routine(w.real(1.0));
  frames(60);
  EXPECT_NEAR(w.finished_at, 1.0, 1e-9);
}

TEST_F(RoutineTest, routineOutlivesDeactivationAndDisabling) {
  Waiter& w = waiter();
  w.start_routine(w.scaled(1.0));
  w.object().set_active(false);
  w.set_enabled(false);
  frames(60);
  EXPECT_NEAR(w.finished_at, 1.0, 1e-9);
}

TEST_F(RoutineTest, routineEndsWithItsDestroyedObject) {
  Waiter& w = waiter();
  RoutineHandle handle = w.start_routine(w.scaled(1.0));
  runtime.destroy(w.object());
  frames(120);
  EXPECT_TRUE(handle.done());
  EXPECT_EQ(runtime.routines().running(), 0U);
}

TEST_F(RoutineTest, routineEndsWhenItsSceneUnloads) {
  runtime.register_scene("Next", SceneRecipe{{}, nullptr});
  Waiter& w = waiter();
  // Five seconds cannot run out in the single frame below, so only the unload can end this
  // routine.
  RoutineHandle handle = w.start_routine(w.scaled(5.0));
  runtime.load_scene("Next");
  frames(1);
  EXPECT_TRUE(handle.done());
  EXPECT_EQ(runtime.routines().running(), 0U);
}

TEST_F(RoutineTest, awaitingAnotherRoutineHandsBackItsLastValue) {
  Waiter& w = waiter();
  w.start_routine(w.parent());
  frames(5);
  EXPECT_EQ(w.child_result, 30);
  // The child yields on frames 0, 1 and 2 of its life, ending on the third frame after.
  EXPECT_NEAR(w.finished_at, 3.0 / 60.0, 1e-9);
}

TEST_F(RoutineTest, nextFrameResumesOnTheFollowingFrames) {
  Waiter& w = waiter();
  w.start_routine(w.frames_then_done());
  frames(1);
  EXPECT_LT(w.finished_at, 0.0);
  frames(1);
  EXPECT_NEAR(w.finished_at, 2.0 / 60.0, 1e-9);
}

TEST_F(RoutineTest, operationReturningARoutineIsStartedWhenCalledByName) {
  Waiter& w = waiter();
  const HandlerInfo* later = w.type().handler("Later");
  ASSERT_NE(later, nullptr);
  // The test never calls start_routine here: finishing after 60 frames shows that invoking the
  // handler started the returned routine.
  later->invoke(w, {});
  frames(60);
  EXPECT_NEAR(w.finished_at, 1.0, 1e-9);
}

}  // namespace
}  // namespace tr::test
