// The GL's thread: its jobs run in the order handed over, one at a time, on that
// thread; what one throws comes out where it is waited for, and the thread goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/desktop/RenderThread.h"

namespace tr::test {
namespace {

TEST(RenderThreadTest, runsItsJobsInTurnOnItsOwnThreadBetweenStartAndStop) {
  std::vector<int> ran;  // written by the thread's jobs only
  std::thread::id started;
  std::atomic<bool> stopped = false;
  {
    RenderThread thread([&] { started = std::this_thread::get_id(); }, [&] { stopped = true; });
    EXPECT_NE(started, std::this_thread::get_id());
    for (int i = 0; i < 50; ++i) {
      // Each post waits for the job before: the jobs never overlap.
      thread.post([&ran, i] { ran.push_back(i); });
    }
    std::thread::id where;
    bool on_thread = false;
    thread.call([&] {
      where = std::this_thread::get_id();
      on_thread = thread.on_thread();
      // A call made on the thread itself runs at once rather than wait for itself.
      thread.call([&ran] { ran.push_back(-1); });
    });
    EXPECT_EQ(where, started);
    EXPECT_TRUE(on_thread);
    EXPECT_FALSE(thread.on_thread());
    EXPECT_FALSE(stopped);
  }
  EXPECT_TRUE(stopped) << "the thread's last step did not run";
  ASSERT_EQ(ran.size(), 51U);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
  }
  EXPECT_EQ(ran.back(), -1);
}

TEST(RenderThreadTest, whatAJobThrowsComesOutOfTheWaitAndTheThreadGoesOn) {
  RenderThread thread([] {}, [] {});
  thread.post([] { throw std::runtime_error("the GL went away"); });
  EXPECT_THROW(thread.wait(), std::runtime_error);
  thread.wait();  // thrown once only
  int ran = 0;
  thread.call([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  EXPECT_THROW(thread.call([] { throw std::logic_error("bad state"); }), std::logic_error);
}

TEST(RenderThreadTest, aStartThatThrowsFailsTheConstructionAndLeavesNoThread) {
  EXPECT_THROW(RenderThread([] { throw std::runtime_error("no context"); }, [] {}), std::runtime_error);
}

}  // namespace
}  // namespace tr::test
