/*
 * Loads the LevelSelection scene, presses its buttons as a player would and checks both what is on
 * screen and what is stored. A test first writes saved values into the store, then opens the
 * scene, which lets the list start on them, and finally compares pages, sprites, frames, log lines
 * and stored values. The shared fixture turns a mission number into a page and a slot, so the
 * tests speak of missions 0 to 59 throughout. Tables of cases supply the boundary values, and a
 * derived fixture adds a running ads service for the buttons that leave the screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/GameTypes.h"
#include "missions/MissionsManager.h"
#include "platform/ads/HouseAds.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdsManager.h"
#include "shell/LoadingManager.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"

#ifndef TR_CONTENT_DIR
#error "TR_CONTENT_DIR names the game's content folder"
#endif

namespace tr::test {
namespace {

constexpr int kMissions = MissionsManager::kMissionCount;
// Three missions share a page, so the last mission, 59, sits on page 19 of 0 to 19.
constexpr int kPages = kMissions / 3;

// The order matters: expect_look uses the value as an index into its array of sprite names.
enum class Look { Unlocked, New, Locked };

// The game's LevelSelection scene with the game's types, sprites and animations; the
// scenes it leaves for are stand-ins, and the ads manager survives as it does in the game.
class MissionListTest : public ::testing::Test, public TestRuntime {
 protected:
  MissionListTest() : TestRuntime(TR_CONTENT_DIR) {
    register_game_types(runtime.types());
    register_game_content(runtime);
    // Both targets hold just an empty root object, enough for a scene change to succeed and be
    // seen by name without running the game there.
    for (const char* name : {"Gameplay", "Garage"}) {
      runtime.register_scene(name, SceneRecipe{{}, [](SceneBuild& b) { b.scene().create_object("Root"); }});
    }
    // Registration may have logged something; clearing here means the tests that search or count
    // log lines see what came later.
    Log::global().clear_history();
  }

  // Opens the screen afresh on a profile and lets it start.
  void open() {
    // A failed ASSERT returns from this helper alone, not from the calling test, which would carry
    // on with the wrong scene or none.
    ASSERT_TRUE(runtime.load_scene_now("LevelSelection"));
    // One frame lets the list run its start code, which is what reads the stored values.
    frames(1);
  }
  // Looked up on each call, since open() replaces the scene. Don't keep the reference across an
  // open().
  [[nodiscard]] MissionsManager& list() const {
    return *runtime.active_scene()->find("Missions")->get_component<MissionsManager>();
  }
  // Mission 7, for example, is page 7 / 3 = 2, slot 7 % 3 = 1. The at() calls throw on an index
  // outside the lists instead of reading past them.
  [[nodiscard]] SceneObject& mission(int i) const {
    return *list().missionparent.at(static_cast<std::size_t>(i / 3)).Missions.at(static_cast<std::size_t>(i % 3));
  }
  [[nodiscard]] Button& button(int i) const { return *mission(i).get_component<Button>(); }
  [[nodiscard]] bool page_shown(int p) const {
    return list().missionparent.at(static_cast<std::size_t>(p)).MissionsParent->active_self();
  }
  // A test that shortens missionparent must pass its own page count, because page_shown throws for
  // a page that isn't there.
  [[nodiscard]] int shown_pages(int pages = kPages) const {
    int n = 0;
    for (int p = 0; p < pages; ++p) {
      n += page_shown(p) ? 1 : 0;
    }
    return n;
  }
  [[nodiscard]] bool prev_shown() const { return list().PrevLevelsButton->active_self(); }
  [[nodiscard]] bool next_shown() const { return list().NextLevelsButton->active_self(); }
  // Hover is one flat list indexed by mission number, unlike the missions themselves, which are
  // grouped by page.
  [[nodiscard]] bool framed(int i) const { return list().Hover.at(static_cast<std::size_t>(i))->active_self(); }
  [[nodiscard]] int frames_shown() const {
    return static_cast<int>(
        std::count_if(list().Hover.begin(), list().Hover.end(), [](const auto& h) { return h->active_self(); }));
  }
  // The pulse is judged by the Animator being enabled, not by the colour it has reached in this
  // frame.
  [[nodiscard]] bool pulsing(int i) const { return mission(i).get_component<Animator>()->enabled(); }
  // Walks all 60 missions, so it needs the page lists at full length.
  [[nodiscard]] int pulses() const {
    int n = 0;
    for (int i = 0; i < kMissions; ++i) {
      n += pulsing(i) ? 1 : 0;
    }
    return n;
  }
  // Presses a button of the screen the way the player does.
  static bool press(SceneObject* object) { return object->get_component<Button>()->click(); }
  static bool press(SceneObject& object) { return press(&object); }
  static bool press(const Ref<SceneObject>& object) { return press(object.get()); }

  // What mission i looks like: sprite, pressable, label colour and pulse agree with `look`.
  void expect_look(int i, Look look) const {
    SCOPED_TRACE("mission " + std::to_string(i));
    // Listed in the order of Look: Unlocked, New, Locked.
    const char* sprites[] = {"MissionUnlocked", "MissionNew", "MissionLocked"};
    const Text& label = *list()
                             .missionparent[static_cast<std::size_t>(i / 3)]
                             .LevelText[static_cast<std::size_t>(i % 3)]
                             ->get_component<Text>();
    EXPECT_EQ(mission(i).get_component<Image>()->sprite->name(), sprites[static_cast<int>(look)]);
    // A new mission is as pressable as an unlocked one and shares its label colour; the sprite and
    // the pulse set it apart.
    EXPECT_EQ(button(i).pressable, look != Look::Locked);
    EXPECT_EQ(label.color, look == Look::Locked ? list().BlurTextColor : list().NonBlurTextColor);
    // Labels count from 1, so mission 0 reads "1" and mission 59 reads "60".
    EXPECT_EQ(label.text, std::to_string(i + 1));
    EXPECT_EQ(pulsing(i), look == Look::New);
  }
  // Only page p is on screen, with all its missions.
  void expect_page(int p) const {
    EXPECT_EQ(list().counter, p);
    // Counting the shown pages as well catches a page left visible under the right one, which
    // checking page p alone would miss.
    EXPECT_EQ(shown_pages(), 1);
    EXPECT_TRUE(page_shown(p));
    for (int j = 0; j < 3; ++j) {
      EXPECT_TRUE(mission(p * 3 + j).active_self()) << "mission " << p * 3 + j;
    }
  }
};

// The stored progress and the screen it opens on: the page, the new mission, the page
// buttons shown and the progress stored afterwards.
struct Progress {
  const char* name;
  std::int32_t stored;
  int page;
  int new_mission;
  bool prev;
  bool next;
  // Differs from stored where the progress runs past the last mission: 60 and 75 become 59. A
  // negative value is left as it is, though the screen treats it as 0.
  std::int32_t stored_after;
};
TR_PRINT_CASE_BY_NAME(Progress)

const Progress kProgress[] = {
    {"fresh installation", 0, 0, 0, false, true, 0},
    {"last of the first page", 2, 0, 2, false, true, 2},
    {"first of the second page", 3, 1, 3, true, true, 3},
    {"second page", 4, 1, 4, true, true, 4},
    {"last of the page before the last", 56, 18, 56, true, true, 56},
    {"first of the last page", 57, 19, 57, true, false, 57},
    {"last mission", 59, 19, 59, true, false, 59},
    {"every mission done", 60, 19, 59, true, false, 59},
    {"edited past the end", 75, 19, 59, true, false, 59},
    {"edited negative", -3, 0, 0, false, true, -3},
};

// MissionListTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class MissionListStartTest : public MissionListTest, public ::testing::WithParamInterface<Progress> {};

TEST_P(MissionListStartTest, showsThePageOfTheNewMissionAndMarksEveryButtonFromTheStoredProgress) {
  const Progress& c = GetParam();
  // Must come before open(), as the list looks at the progress when it starts.
  store.set_int("UnlockedMission", c.stored);
  open();
  EXPECT_EQ(store.get_int("UnlockedMission"), c.stored_after);
  expect_page(c.page);
  for (int i = 0; i < kMissions; ++i) {
    // With new_mission 4, missions 0 to 3 are unlocked, 4 is new and 5 to 59 are locked. At 59
    // nothing is left to lock.
    expect_look(i, i < c.new_mission ? Look::Unlocked : i == c.new_mission ? Look::New : Look::Locked);
    // active_self is the object's own flag, so missions off the page must be switched off
    // themselves and not merely sit under a hidden page.
    if (i / 3 != c.page) {
      EXPECT_FALSE(mission(i).active_self()) << "mission " << i;
    }
  }
  EXPECT_EQ(prev_shown(), c.prev);
  EXPECT_EQ(next_shown(), c.next);
  EXPECT_FALSE(list().PlayButton->active_self());
  // No selection stored yet: mission 0's frame.
  EXPECT_EQ(frames_shown(), 1);
  EXPECT_TRUE(framed(0));
}

INSTANTIATE_TEST_SUITE_P(StoredProgress, MissionListStartTest, ::testing::ValuesIn(kProgress), CaseNamer{});

// Starts from an empty profile, which opens on page 0 with mission 0 as the new one, and walks to
// page 19 and back.
TEST_F(MissionListTest, pageButtonsStepThroughEveryPageAndHideAtTheEnds) {
  open();
  for (int p = 0; p < kPages; ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    expect_page(p);
    EXPECT_EQ(prev_shown(), p >= 1);
    EXPECT_EQ(next_shown(), p < kPages - 1);
    // No press on the last page, where the next button is hidden.
    if (p < kPages - 1) {
      ASSERT_TRUE(press(list().NextLevelsButton));
    }
  }
  // Called directly because the hidden button can't be used for this step.
  list().NextLevels();  // past the last page: stays there
  expect_page(kPages - 1);
  EXPECT_FALSE(next_shown());
  for (int p = kPages - 1; p > 0; --p) {
    SCOPED_TRACE("back from page " + std::to_string(p));
    ASSERT_TRUE(press(list().PrevLevelsButton));
    expect_page(p - 1);
    EXPECT_EQ(prev_shown(), p - 1 >= 1);
    EXPECT_TRUE(next_shown());
  }
  EXPECT_FALSE(prev_shown());
  // Locked missions stay locked whatever page they were paged onto.
  expect_look(1, Look::Locked);
  expect_look(59, Look::Locked);
}

TEST_F(MissionListTest, pressingAMissionSelectsItStopsThePulseAndShowsPlayUntilTheNextVisit) {
  // Progress 4 opens page 1, which holds an unlocked mission (3), the new one (4) and a locked one
  // (5) side by side.
  store.set_int("UnlockedMission", 4);
  open();
  ASSERT_TRUE(pulsing(4));
  EXPECT_FALSE(press(mission(5)));  // locked: ignored
  EXPECT_EQ(store.get_int("SelectedLevel"), 0);
  EXPECT_FALSE(list().PlayButton->active_self());

  ASSERT_TRUE(press(mission(3)));
  EXPECT_EQ(store.get_int("SelectedLevel"), 3);
  EXPECT_TRUE(list().PlayButton->active_self());
  EXPECT_EQ(frames_shown(), 1);
  EXPECT_TRUE(framed(3));
  // Selecting mission 3 must stop the pulse on mission 4, although 4 wasn't the one pressed.
  EXPECT_EQ(pulses(), 0);
  EXPECT_EQ(button(4).normal_color, Color::white());  // not left mid-pulse

  // Mission 1 is on page 0, so the page has to be turned before it can be pressed.
  ASSERT_TRUE(press(list().PrevLevelsButton));
  ASSERT_TRUE(press(mission(1)));
  EXPECT_EQ(store.get_int("SelectedLevel"), 1);
  EXPECT_TRUE(framed(1));
  EXPECT_EQ(frames_shown(), 1);

  // The selection is kept; the pulse and the hidden play button come back.
  open();
  EXPECT_TRUE(framed(1));
  EXPECT_EQ(frames_shown(), 1);
  EXPECT_TRUE(pulsing(4));
  EXPECT_FALSE(list().PlayButton->active_self());
}

// A stored selection that is not a mission.
struct OutsideSelection {
  const char* name;
  std::int32_t stored;
};
TR_PRINT_CASE_BY_NAME(OutsideSelection)

class MissionListOutsideSelectionTest : public MissionListTest,
                                        public ::testing::WithParamInterface<OutsideSelection> {};

// The bad value must cost nothing but the frame: a log line names it, and the next valid press
// brings a frame back.
TEST_P(MissionListOutsideSelectionTest, storedSelectionOutsideTheMissionsShowsNoFrame) {
  const std::int32_t stored = GetParam().stored;
  store.set_int("SelectedLevel", stored);
  open();
  EXPECT_EQ(frames_shown(), 0);
  EXPECT_TRUE(Log::global().contains("stored SelectedLevel " + std::to_string(stored) + " is not a mission"));
  // Mission 0 is the new mission of an empty profile and therefore pressable.
  ASSERT_TRUE(press(mission(0)));
  EXPECT_TRUE(framed(0));
}

// Valid selections are 0 to 59, so -1 and 60 are the nearest values outside on either side.
INSTANTIATE_TEST_SUITE_P(Selections, MissionListOutsideSelectionTest,
                         ::testing::Values(OutsideSelection{"negative", -1}, OutsideSelection{"one past the last", 60},
                                           OutsideSelection{"far past the last", 1000}),
                         CaseNamer{});

TEST_F(MissionListTest, listsShorterThanTheMissionsAreLoggedOnceAndSkipped) {
  // Progress 40 belongs to page 40 / 3 = 13 and selection 30 needs a 31st frame; both lie beyond
  // the lists once they are cut below.
  store.set_int("UnlockedMission", 40);
  store.set_int("SelectedLevel", 30);
  // Loaded without open(), whose frame would start the list before its lists are cut.
  ASSERT_TRUE(runtime.load_scene_now("LevelSelection"));
  // Cut the lists the builder made before the list starts: 10 frames, 5 pages.
  list().Hover.resize(10);
  list().missionparent.resize(5);
  // Four full pages and one button make 4 * 3 + 1 = 13 buttons, the number the log line below must
  // give.
  list().missionparent[4].Missions.resize(1);
  list().missionparent[2].LevelText.clear();
  // A page size of 0 can't divide a mission number into pages; the start has to put 3 back.
  list().group = 0;
  frames(1);
  EXPECT_EQ(list().group, 3);
  EXPECT_EQ(list().counter, 13);
  // The page count is passed because only five pages remain. None of them is page 13, so none may
  // show.
  EXPECT_EQ(shown_pages(5), 0);
  EXPECT_EQ(frames_shown(), 0);
  // Steps forward from page 13 must not move the counter further: had they reached 17, the
  // thirteen steps back would end on 4 instead of 0.
  for (int i = 0; i < 4; ++i) {
    list().NextLevels();
  }
  for (int i = 0; i < 13; ++i) {
    list().PreviousLevels();
  }
  EXPECT_EQ(list().counter, 0);
  EXPECT_TRUE(page_shown(0));
  list().SelectLevel(30);
  EXPECT_EQ(store.get_int("SelectedLevel"), 30);
  EXPECT_EQ(frames_shown(), 0);
  const auto history = Log::global().history();
  // Counts the history entries that contain the text. Starting, paging and selecting all meet the
  // short lists, yet each message may appear once.
  const auto lines = [&](const char* text) {
    return std::count_if(history.begin(), history.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  EXPECT_EQ(lines("Hover lists 10 frames"), 1);
  EXPECT_EQ(lines("missionparent holds 13 mission buttons on 5 pages"), 1);
  EXPECT_EQ(lines("group 0 is not a page size"), 1);
}

// A stored sound choice, whether the listener was paused before the screen opened and
// whether it is after.
struct SoundChoice {
  const char* name;
  // 0 stands for sound on; the cases expect any other value, such as 1 or 5, to pause the
  // listener.
  std::int32_t game_sound;
  bool paused_before;
  bool paused_after;
};
TR_PRINT_CASE_BY_NAME(SoundChoice)

class MissionListSoundTest : public MissionListTest, public ::testing::WithParamInterface<SoundChoice> {};

TEST_P(MissionListSoundTest, startRunsTheClockAndFollowsTheStoredSoundChoice) {
  const SoundChoice& c = GetParam();
  store.set_int("GameSound", c.game_sound);
  // Each case begins with the opposite of the state it expects, so a start that left the listener
  // alone would fail.
  runtime.globals().audio_listener_paused = c.paused_before;
  // A stopped clock, which the start has to set running again.
  runtime.set_time_scale(0.0);
  open();
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 1.0);
  EXPECT_EQ(runtime.globals().audio_listener_paused, c.paused_after);
  EXPECT_FALSE(list().ClickSound->is_playing());
  ASSERT_TRUE(press(list().NextLevelsButton));
  // Expected with the sound off too: the choice pauses the listener, not the source.
  EXPECT_TRUE(list().ClickSound->is_playing());
}

INSTANTIATE_TEST_SUITE_P(SoundChoices, MissionListSoundTest,
                         ::testing::Values(SoundChoice{"sound on", 0, true, false},
                                           SoundChoice{"sound off", 1, false, true},
                                           SoundChoice{"an unknown choice", 5, false, true}),
                         CaseNamer{});

// With the ads service running, as in the game.
class MissionListExitTest : public MissionListTest {
 protected:
  MissionListExitTest() {
    ads = std::make_shared<HouseAds>();
    runtime.add_system(ads);
    // Created among the survivors so that the manager outlives the scene changes that follow.
    runtime.survivors().create_object("Ads").add_component<AdsManager>();
    // Gives the manager a frame to start before its instance is used.
    frames(1);
    AdsManager::instance->ShowInterstitialAd();  // the first call asks for an ad
    seconds(1.5);
  }
  std::shared_ptr<HouseAds> ads;
};

// A button that leaves the screen, the scene it leaves for and the ad shown on the way.
struct ExitCase {
  const char* name;
  const char* button;
  const char* target;
  HouseAds::PanelKind ad;
};
TR_PRINT_CASE_BY_NAME(ExitCase)

class MissionListExitButtonTest : public MissionListExitTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(MissionListExitButtonTest, playLeavesForGameplayAfterTheInterstitialAndBackForTheGarageWithout) {
  const ExitCase& c = GetParam();
  // The result is not asserted here, unlike further down, where an ad has to be on screen.
  ads->close_showing();
  seconds(1.5);  // the next interstitial loads
  open();
  // With an ad ready in both cases, the back button showing none is down to the button and not to
  // a lack of ads.
  ASSERT_TRUE(AdsManager::instance->interstitialReady);
  // The play button stays hidden until a mission is selected.
  ASSERT_TRUE(press(mission(0)));
  ASSERT_TRUE(press(runtime.active_scene()->find(std::string("MissionCanvas/") + c.button)));
  // The target is named as soon as the button is pressed, while the active scene changes after the
  // loading wait.
  EXPECT_EQ(LoadingManager::instance->SceneName, c.target);
  EXPECT_EQ(ads->showing().kind, c.ad);
  seconds(6.5);
  if (c.ad != HouseAds::PanelKind::None) {
    // The loading wait is game time, held while the ad covers the screen; it runs
    // once the player has closed the ad.
    EXPECT_EQ(runtime.active_scene()->name(), "LevelSelection");
    ASSERT_TRUE(ads->close_showing());
    seconds(6.5);
  }
  EXPECT_EQ(runtime.active_scene()->name(), c.target);
  EXPECT_EQ(store.get_int("SelectedLevel"), 0);
}

INSTANTIATE_TEST_SUITE_P(Exits, MissionListExitButtonTest,
                         ::testing::Values(ExitCase{"play", "PlayButton", "Gameplay",
                                                    HouseAds::PanelKind::Interstitial},
                                           ExitCase{"back", "BackButton", "Garage", HouseAds::PanelKind::None}),
                         CaseNamer{});

}  // namespace
}  // namespace tr::test
