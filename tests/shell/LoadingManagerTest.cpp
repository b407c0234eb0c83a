/*
 * Checks how a scene change asked of the loading manager runs: the panel shows at once, five
 * seconds pass, then the load starts, the bar appears and the named scene takes over. The fixture
 * builds the starting scene and steps one frame, so the manager has started before a test calls
 * it. The tests then step time and read the manager's flags, the sound state and the active
 * scene's name. The starting scene has an empty name, which is how a test tells that no change has
 * happened yet.
 */
#include <gtest/gtest.h>

#include "platform/core/SceneBuilder.h"
#include "shell/LoadingManager.h"
#include "shell/Splash.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

// A scene that can leave for "A" or "B": the loading manager, its panel and bar.
class LoadingManagerTest : public ::testing::Test, public TestRuntime {
 protected:
  LoadingManagerTest() {
    for (const char* name : {"A", "B"}) {
      runtime.register_scene(name, SceneRecipe{{}, [](SceneBuild& b) {
                                                 // Twenty objects give the load enough work to spread
                                                 // over several frames, which the timing test counts.
                                                 for (int i = 0; i < 20; ++i) {
                                                   b.scene().create_object("O" + std::to_string(i));
                                                 }
                                               }});
    }
    SceneObject& panel = runtime.active_scene()->create_object("LoadingPanel");
    panel.set_active(false);
    SceneObject& bar_object = panel.add_child("Bar");
    // Hidden in its own right as well as through the panel, so showing the panel alone does not
    // show the bar.
    bar_object.set_active(false);
    bar = &bar_object.add_component<Slider>();
    auto m = std::make_shared<LoadingManager>();
    m->LoadingPanel = &panel;
    m->sliderBar = bar;
    manager = m.get();
    runtime.active_scene()->create_object("Loader").attach(m);
    frames(1);
  }
  [[nodiscard]] std::string scene() const { return runtime.active_scene()->name(); }

  Slider* bar;
  LoadingManager* manager;
};

TEST_F(LoadingManagerTest, instanceIsSetAtStartAndClearedWithTheScene) {
  EXPECT_EQ(LoadingManager::instance.get(), manager);
  manager->LoadScene("A");
  seconds(6);
  EXPECT_EQ(scene(), "A");
  // The static instance must read as empty once the scene that held the manager is gone.
  EXPECT_FALSE(LoadingManager::instance);
}

TEST_F(LoadingManagerTest, sceneChangesFiveSecondsAfterTheRequestPlusTheLoad) {
  manager->LoadScene("A");
  EXPECT_TRUE(manager->LoadingPanel->active_self());
  // 299 frames and one more make 300, exactly five seconds. The bar follows one frame after the
  // loading flag.
  frames(299);
  EXPECT_FALSE(manager->loading);
  frames(1);
  EXPECT_TRUE(manager->loading);
  EXPECT_EQ(scene(), "");
  frames(1);
  EXPECT_TRUE(bar->object().active_self());
  int load_frames = 0;
  // The cap of 60 frames turns a stalled load into a failed name check instead of an endless loop.
  while (scene() != "A" && load_frames < 60) {
    frames(1);
    ++load_frames;
  }
  EXPECT_EQ(scene(), "A");
  EXPECT_GT(load_frames, 2);  // built over several frames
}

TEST_F(LoadingManagerTest, requestFromAPausedGameStillCompletes) {
  // At time scale 0 the five-second wait would never pass, so the request itself has to set the
  // scale back to 1.
  runtime.set_time_scale(0.0);
  manager->LoadScene("A");
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 1.0);
  seconds(6);
  EXPECT_EQ(scene(), "A");
}

// A stored sound choice, the listener before a load and after it.
struct LoadSound {
  const char* name;
  std::int32_t game_sound;
  bool paused_before;
  bool paused_after;
};
TR_PRINT_CASE_BY_NAME(LoadSound)

class LoadingManagerSoundTest : public LoadingManagerTest, public ::testing::WithParamInterface<LoadSound> {};

// Only a stored 0 leaves the listener running; 1 and 7 both pause it. The state is set within the
// call, so no frame is stepped before the check.
TEST_P(LoadingManagerSoundTest, soundFollowsTheStoredChoiceWhateverWasSetBefore) {
  const LoadSound& c = GetParam();
  store.set_int("GameSound", c.game_sound);
  runtime.globals().audio_listener_paused = c.paused_before;
  manager->LoadScene("A");
  EXPECT_EQ(runtime.globals().audio_listener_paused, c.paused_after);
}

INSTANTIATE_TEST_SUITE_P(Choices, LoadingManagerSoundTest,
                         ::testing::Values(LoadSound{"off while running", 1, false, true},
                                           LoadSound{"on while paused", 0, true, false},
                                           LoadSound{"on while running", 0, false, false},
                                           LoadSound{"an unknown choice", 7, false, true}),
                         CaseNamer{});

// The second request replaces the name but does not restart the wait. At 5.5 seconds the load is
// under way; a wait begun anew at 2 seconds would have lasted until 7.
TEST_F(LoadingManagerTest, secondRequestDuringTheWaitWinsAndLoadsOnce) {
  manager->LoadScene("A");
  seconds(2);
  manager->LoadScene("B");
  EXPECT_EQ(manager->SceneName, "B");
  seconds(3.5);  // the first wait has ended: the load starts with the name asked last
  EXPECT_TRUE(manager->loadScene);
  seconds(3);
  EXPECT_EQ(scene(), "B");
}

TEST_F(LoadingManagerTest, requestAfterTheLoadStartedChangesTheNameOnly) {
  manager->LoadScene("A");
  // 300 frames for the wait and one for the load to begin. From here the load is bound to "A", so
  // a new name no longer changes where it goes.
  frames(301);
  ASSERT_TRUE(manager->loadScene);
  manager->LoadScene("B");
  EXPECT_EQ(manager->SceneName, "B");
  seconds(2);
  EXPECT_EQ(scene(), "A");
}

TEST_F(LoadingManagerTest, unknownSceneLeavesThePanelUpWithAnEmptyBar) {
  manager->LoadScene("Nowhere");
  seconds(7);
  EXPECT_EQ(scene(), "");
  EXPECT_TRUE(manager->LoadingPanel->active_self());
  EXPECT_TRUE(bar->object().active_self());
  EXPECT_FLOAT_EQ(bar->value(), 0.0F);
}

}  // namespace
}  // namespace tr::test
