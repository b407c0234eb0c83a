#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "gameplay/TimeManager.h"
#include "platform/ui/Text.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

// The HUD's DestructionTimer with its seconds text, inactive as in the scene, and the
// gameplay handler that the count-down ends the mission through (its completion pays
// 1000 one second later, which tells how often it was called).
class TimeManagerTest : public ::testing::Test, public TestRuntime {
 protected:
  TimeManagerTest() {
    Scene& scene = *runtime.active_scene();
    SceneObject& hud_object = scene.create_object("HUD");
    auto h = std::make_shared<GameplayUIManager>();
    SceneObject& timer_object = hud_object.add_child("DestructionTimer");
    timer_object.set_active(false);
    seconds_text = &timer_object.add_child("Time").add_component<Text>();
    seconds_text->text = "60";
    timer = &timer_object.add_component<TimeManager>();
    timer->secondBox = &seconds_text->object();
    h->DestructionTimer = &timer_object;
    h->missionCompletePanel = &hud_object.add_child("MissionCompletePanel");
    h->missionCompletePanel->set_active(false);
    hud_object.attach(h);
    hud = h.get();
    scene.create_object("Gameplay").add_component<GameplayHandler>();
    frames(1);
  }
  ~TimeManagerTest() override {
    GameplayUIManager::instance = nullptr;
    GameplayHandler::instance = nullptr;
    runtime.set_time_scale(1.0);
  }

  void show() { hud->DestructionTimer->set_active(true); }
  [[nodiscard]] const std::string& shown() const { return seconds_text->text; }
  // Frames until the display changes, at most `limit`.
  int frames_to_change(int limit = 200) {
    const std::string before = shown();
    for (int n = 1; n <= limit; ++n) {
      frames(1);
      if (shown() != before) {
        return n;
      }
    }
    return -1;
  }

  GameplayUIManager* hud = nullptr;
  TimeManager* timer = nullptr;
  Text* seconds_text = nullptr;
};

TEST_F(TimeManagerTest, theFirstSecondLastsOneSecondAndEveryLaterOneNineTenths) {
  show();
  EXPECT_TRUE(timer->timer);
  EXPECT_EQ(frames_to_change(), 60);
  EXPECT_EQ(shown(), "59");
  EXPECT_EQ(frames_to_change(), 54);
  EXPECT_EQ(shown(), "58");
  EXPECT_EQ(timer->minuteCount, 0);
}

TEST_F(TimeManagerTest, theDisplayHoldsWhilePaused) {
  show();
  frames(90);
  EXPECT_EQ(shown(), "59");
  const float tenths = timer->milliCount;
  runtime.set_time_scale(0.0);
  frames(600);
  EXPECT_EQ(shown(), "59");
  EXPECT_FLOAT_EQ(timer->milliCount, tenths);
  runtime.set_time_scale(1.0);
  EXPECT_EQ(frames_to_change(), 24);  // the 30 frames of 59 left
}

TEST_F(TimeManagerTest, showingTheTimerAgainMidCountRestartsAtSixtyWithAFullFirstSecond) {
  show();
  frames(60 + 54 * 3);
  EXPECT_EQ(shown(), "56");
  hud->DestructionTimer->set_active(false);
  frames(30);
  show();
  EXPECT_EQ(timer->secondCount, 60);
  EXPECT_EQ(shown(), "60");
  EXPECT_EQ(frames_to_change(), 60);
  EXPECT_EQ(shown(), "59");
}

TEST_F(TimeManagerTest, theCountEndsAtNineAfterFortySixSecondsAndCompletesTheMissionOnce) {
  show();
  frames(60 + 54 * 49);
  EXPECT_EQ(shown(), "10");
  EXPECT_TRUE(hud->DestructionTimer->active_self());
  EXPECT_EQ(frames_to_change(), 54);  // 46 s after it was shown
  EXPECT_EQ(shown(), "09");
  EXPECT_FALSE(timer->timer);
  EXPECT_FALSE(hud->DestructionTimer->active_self());  // hidden by the completion, same frame
  frames(61);
  EXPECT_EQ(store.get_int("TotalCash"), 1000);
  EXPECT_TRUE(hud->missionCompletePanel->active_self());
  // Time stands still behind the panel; once it runs again nothing more is paid.
  runtime.set_time_scale(1.0);
  hud->DestructionTimer->set_active(true);
  hud->DestructionTimer->set_active(false);
  frames(60 * 50);
  EXPECT_EQ(store.get_int("TotalCash"), 1000);
}

}  // namespace
}  // namespace tr::test
