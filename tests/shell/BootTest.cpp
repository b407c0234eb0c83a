/*
 * Drives the start-up code on a simulated runtime: the splash's percent text and bar, its timed
 * hand-over to the next scene, the row of loading dots and the object kept across scene changes.
 * The two splash formulas are checked alone against value tables. The other tests build objects in
 * code, step frames and read what the components changed. A component starts on the first frame
 * stepped after it is attached, so each scenario builds its scene first and advances time
 * afterwards. Sixty frames make one second, which ties the frame counts to the waits.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"
#include "shell/DontDestroy.h"
#include "shell/LoadingImage.h"
#include "shell/Splash.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

// A share of the load and the text the splash shows for it.
struct PercentCase {
  const char* name;
  float progress;
  const char* text;
};
TR_PRINT_CASE_BY_NAME(PercentCase)

class SplashPercentTest : public ::testing::TestWithParam<PercentCase> {};

TEST_P(SplashPercentTest, percentTextIsTheShortestFormThatReadsBack) {
  EXPECT_EQ(percent_text(GetParam().progress), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Shares, SplashPercentTest,
                         ::testing::Values(PercentCase{"45%", 0.45F, "45%"}, PercentCase{"50%", 0.5F, "50%"},
                                           PercentCase{"100%", 1.0F, "100%"}, PercentCase{"12.5%", 0.125F, "12.5%"},
                                           PercentCase{"0%", 0.0F, "0%"}),
                         CaseNamer{});

// A share of the load and how full the bar is for it.
struct FillCase {
  const char* name;
  float progress;
  float fill;
};
TR_PRINT_CASE_BY_NAME(FillCase)

class SplashBarTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(SplashBarTest, barFillsToFullAtNinetyPercentOfTheLoad) {
  EXPECT_NEAR(bar_fill(GetParam().progress), GetParam().fill, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Shares, SplashBarTest,
                         ::testing::Values(FillCase{"nothing loaded", 0.0F, 0.0F},
                                           FillCase{"half of ninety", 0.405F, 0.45F}, FillCase{"ninety", 0.9F, 1.0F},
                                           FillCase{"all", 1.0F, 1.0F}, FillCase{"negative", -1.0F, 0.0F}),
                         CaseNamer{});

// A start-up scene built in code: the splash with its text and (inactive) bar.
struct SplashScene : TestRuntime {
  SplashScene() {
    runtime.register_scene("Next", SceneRecipe{{}, [](SceneBuild& b) { b.scene().create_object("NextRoot"); }});
    SceneObject& canvas = runtime.active_scene()->create_object("Canvas");
    text = &canvas.add_child("Percent").add_component<Text>();
    SceneObject& bar_object = canvas.add_child("Bar");
    // Starts hidden so that a test can see the moment the splash turns it on.
    bar_object.set_active(false);
    bar = &bar_object.add_component<Slider>();
    // The fields are filled in before the component is attached, so they are set when it starts.
    // The local shared pointer ends with this constructor; the scene object keeps the component
    // alive and the member only borrows it.
    auto s = std::make_shared<Splash>();
    s->LoadingSceneName = "Next";
    s->loadingText = text;
    s->sliderBar = bar;
    splash = s.get();
    runtime.active_scene()->create_object("Splash").attach(s);
  }
  Text* text;
  Slider* bar;
  Splash* splash;
};

TEST(SplashTest, bootResetsSoundWaitsTwoSecondsThenLoadsWithBarAndPercent) {
  SplashScene s;
  // A stored 1 makes the later 0 proof that the splash wrote it, not just the value of a missing
  // key.
  s.store.set_int("GameSound", 1);
  s.frames(1);
  EXPECT_EQ(s.store.get_int("GameSound"), 0);
  EXPECT_EQ(s.runtime.globals().screen_sleep_timeout, -1);
  s.frames(119);  // the wait started with the splash, on the first frame
  EXPECT_FALSE(s.splash->loading);
  EXPECT_FALSE(s.bar->object().active_self());
  s.frames(1);  // two seconds
  EXPECT_TRUE(s.splash->loading);
  // The flag comes up when the wait ends, and the load and the bar follow one frame later. The old
  // scene is still the active one at that point.
  s.frames(1);
  EXPECT_TRUE(s.splash->loadScene);
  EXPECT_TRUE(s.bar->object().active_self());
  EXPECT_EQ(s.runtime.active_scene()->name(), "");
  s.frames(10);
  EXPECT_EQ(s.runtime.active_scene()->name(), "Next");
}

TEST(SplashTest, unknownTargetLeavesTheSplashUpWithAnEmptyBar) {
  SplashScene s;
  // Replaced before the first frame. Four seconds cover the two-second wait and leave two more in
  // which a load could show progress.
  s.splash->LoadingSceneName = "Missing";
  s.seconds(4);
  EXPECT_EQ(s.runtime.active_scene()->name(), "");
  EXPECT_TRUE(s.bar->object().active_self());
  EXPECT_FLOAT_EQ(s.bar->value(), 0.0F);
  EXPECT_TRUE(Log::global().contains("scene \"Missing\" is not part of the game"));
}

TEST(LoadingImageTest, dotsAppearOneByOneAndRestartWithoutAnEmptyRow) {
  TestRuntime t;
  SceneObject& row = t.runtime.active_scene()->create_object("Dots");
  auto images = std::make_shared<LoadingImage>();
  for (int i = 0; i < 3; ++i) {
    images->Dots.emplace_back(&row.add_child("Dot" + std::to_string(i)));
  }
  row.attach(images);
  auto shown = [&] {
    int n = 0;
    for (auto& d : images->Dots) {
      n += d->active_self() ? 1 : 0;
    }
    return n;
  };
  // Three dots give the counts 1, 2, 3 and then 1 again, with no step at 0. The steps are 30
  // frames, half a second, apart.
  const int expected[] = {1, 2, 3, 1, 2, 3, 1};
  t.frames(1);
  for (int step = 0; step < 7; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(shown(), expected[step]);
    t.frames(30);
  }
}

TEST(LoadingImageTest, emptyDotsShowNothing) {
  TestRuntime t;
  t.runtime.active_scene()->create_object("Dots").add_component<LoadingImage>();
  t.seconds(2);
  // With no dots to cycle, the component must not leave a routine running.
  EXPECT_EQ(t.runtime.routines().running(), 0U);
}

TEST(DontDestroyTest, markedObjectSurvivesSceneChanges) {
  TestRuntime t;
  t.runtime.register_scene("A", SceneRecipe{});
  t.runtime.register_scene("B", SceneRecipe{});
  SceneObject& keeper = t.runtime.active_scene()->create_object("Keeper");
  keeper.add_component<DontDestroy>();
  SceneObject& other = t.runtime.active_scene()->create_object("Other");
  // Lets the component start and mark its object before the first scene change is asked for.
  t.frames(1);
  t.runtime.load_scene("A");
  t.frames(1);
  t.runtime.load_scene("B");
  t.frames(1);
  EXPECT_FALSE(keeper.destroyed());
  EXPECT_TRUE(keeper.active_in_hierarchy());
  EXPECT_EQ(t.runtime.active_scene()->name(), "B");
  (void)other;
}

}  // namespace
}  // namespace tr::test
