/*
 * Checks that the main menu's settings screen and the pause screen apply, mark and store quality,
 * controls and sound choices alike, apart from when a sound button takes effect. Tables of cases
 * are combined with both screens, and on_screen turns the runtime choice of screen into a type so
 * that one test body serves both. Panel then seeds the store, wires the widgets and runs a frame
 * to start the screen. The tests drive it through its handlers or its Check methods and read back
 * colours, globals and stored numbers. The last two tests call the shared rules directly, with no
 * screen.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "gameplay/GameplayUIManager.h"
#include "platform/core/Log.h"
#include "shell/MainMenu_SettingsScreen.h"
#include "shell/SettingsChoices.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

// A colour no rule writes, to see which marks a rule leaves alone.
constexpr Color kUntouched{0.5F, 0.5F, 0.5F, 1.0F};
constexpr int kUntouchedLevel = 4;  // a quality level no rule chooses
// An unknown stored controls value must leave this mode standing, so no controls button may lead
// to it.
constexpr ControlMode kUntouchedMode = ControlMode::Joystick;

enum Mark { W, Y, U };  // white, yellow, untouched

Color color_of(Mark m) {
  switch (m) {
    case W:
      return Color::white();
    case Y:
      return Color::yellow();
    case U:
      return kUntouched;
  }
  // Reached only with a value outside the enumerators; it gives every path a return value.
  return kUntouched;
}

// The size check comes first so the loop cannot index past the shorter list. ASSERT_EQ returns
// from this helper only, so after a size mismatch the calling test carries on with its next check.
void expect_marks(const std::vector<Color>& found, const std::vector<Mark>& want) {
  ASSERT_EQ(found.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("mark " + std::to_string(i));
    EXPECT_EQ(found[i], color_of(want[i]));
  }
}

// One settings panel (of either screen) with its eight widgets, in a fresh runtime.
// Before the screen starts, every mark and global is set to a value no rule writes.
template <class Screen>
struct Panel : TestRuntime {
  // An empty optional leaves its key out of the store, which is a different case from storing 0.
  // The store has to be filled before the frame at the end, because the screen reads its choices
  // when it starts.
  explicit Panel(std::optional<std::int32_t> graphics = std::nullopt,
                 std::optional<std::int32_t> controls = std::nullopt,
                 std::optional<std::int32_t> sound = std::nullopt) {
    if (graphics) {
      store.set_int("Graphics", *graphics);
    }
    if (controls) {
      store.set_int("VehicleControls", *controls);
    }
    if (sound) {
      store.set_int("GameSound", *sound);
    }
    // Set ahead of the screen's start, so that finding these values afterwards shows that the
    // start wrote nothing.
    runtime.globals().quality_level = kUntouchedLevel;
    runtime.globals().control_mode = kUntouchedMode;
    Scene& scene = *runtime.active_scene();
    SceneObject& root = scene.create_object("Settings");
    // Made apart from the object and attached last, so that the widget fields are filled before
    // the screen can start.
    auto component = std::make_shared<Screen>();
    screen = component.get();
    // Adds a child object holding one widget, greys it and returns the widget's address for the
    // screen's field. The grey is what a U in the tables is compared with.
    auto text = [&](const char* name) {
      Text& t = root.add_child(name).add_component<Text>();
      t.color = kUntouched;
      return &t;
    };
    auto image = [&](const char* name) {
      Image& i = root.add_child(name).add_component<Image>();
      i.color = kUntouched;
      return &i;
    };
    screen->LowText = text("Low");
    screen->MediumText = text("Medium");
    screen->HighText = text("High");
    screen->UltraText = text("Ultra");
    screen->Tilt = image("Tilt");
    screen->Arrows = image("Arrows");
    screen->Steering = image("Steering");
    screen->SoundOn = image("SoundOn");
    screen->SoundOff = image("SoundOff");
    root.attach(component);
    frames(1);  // the screen starts and applies the stored choices
  }
  // Ultra's own colour is not included: at Ultra the tables expect the third mark, High's, to be
  // yellow.
  [[nodiscard]] std::vector<Color> quality_marks() const {
    return {screen->LowText->color, screen->MediumText->color, screen->HighText->color};
  }
  [[nodiscard]] std::vector<Color> control_marks() const {
    return {screen->Tilt->color, screen->Arrows->color, screen->Steering->color};
  }
  [[nodiscard]] std::vector<Color> sound_marks() const { return {screen->SoundOn->color, screen->SoundOff->color}; }
  [[nodiscard]] int level() { return runtime.globals().quality_level; }

  // Does not own the screen. The constructor's shared pointer ends with the constructor, so this
  // is valid only while the root object holds the component.
  Screen* screen = nullptr;
};

// Both screens follow the same rules; every table runs on each.
enum class Screen { MainMenu, PauseScreen };
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// enum.
[[maybe_unused]] void PrintTo(Screen screen, std::ostream* out) {
  *out << (screen == Screen::MainMenu ? "MainMenu" : "PauseScreen");
}
// Combined with a table, this doubles it: the seven stored quality cases become fourteen tests.
const auto kScreens = ::testing::Values(Screen::MainMenu, Screen::PauseScreen);

// Calls `fn` with the screen's type (as std::type_identity) for a runtime choice.
template <class Fn>
void on_screen(Screen screen, Fn&& fn) {
  // Both branches are compiled whichever one runs, so a generic lambda passed here must be valid
  // for both types. The two screens therefore need the same names for the widgets, handlers and
  // fields that the tests use.
  if (screen == Screen::MainMenu) {
    fn(std::type_identity<MainMenu_SettingsScreen>{});
  } else {
    fn(std::type_identity<GameplayUIManager>{});
  }
}

// A table's case on one of the screens.
template <class Case>
class SettingsScreenCaseTest : public ::testing::TestWithParam<std::tuple<Case, Screen>> {
 protected:
  // The base class depends on the template parameter, so GetParam is found only through `this->`.
  [[nodiscard]] const Case& c() const { return std::get<0>(this->GetParam()); }
  [[nodiscard]] Screen screen() const { return std::get<1>(this->GetParam()); }
};

// Names a case on a screen after both: "absent0Ultra_MainMenu".
struct OnScreenNamer {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<std::tuple<Case, Screen>>& info) const {
    // The suffix keeps names unique, since each case runs once per screen and GoogleTest rejects
    // duplicates. For example "-1: unknown" becomes "minus1Unknown_MainMenu".
    return case_name(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == Screen::MainMenu ? "_MainMenu" : "_PauseScreen");
  }
};

// Presses a quality or controls button of either screen through its own handler.
template <class S>
void press(S& screen, QualityButton button) {
  // Each case returns its handler's void call, so no break is needed. There is no default, which
  // lets a compiler warn when a new button is not handled here.
  switch (button) {
    case QualityButton::Low:
      return screen.Low();
    case QualityButton::Medium:
      return screen.Medium();
    case QualityButton::High:
      return screen.High();
    case QualityButton::Ultra:
      return screen.Ultra();
  }
}
template <class S>
void press(S& screen, ControlsButton button) {
  // The type of the button picks this overload. Arrows leads to ControlMode::Buttons and Steering
  // to ControlMode::Wheel, as the table of presses below expects.
  switch (button) {
    case ControlsButton::Tilt:
      return screen.TiltControls();
    case ControlsButton::Arrows:
      return screen.ArrowsControls();
    case ControlsButton::Steering:
      return screen.SteeringControls();
  }
}

// A stored quality choice and what the screen makes of it at start.
struct StoredQuality {
  const char* name;
  // Empty means the key is absent, which the table expects to act like a stored 0.
  std::optional<std::int32_t> stored;
  // kUntouchedLevel here means the stored value is unknown and the level must not change.
  int level;
  std::vector<Mark> marks;  // Low, Medium, High
  bool logged;
};
TR_PRINT_CASE_BY_NAME(StoredQuality)

class SettingsStoredQualityTest : public SettingsScreenCaseTest<StoredQuality> {};

TEST_P(SettingsStoredQualityTest, startAppliesTheStoredQuality) {
  on_screen(screen(), [&](auto type) {
    // The log is shared by the whole process, so an earlier case's message could be mistaken for
    // this one's. It must be cleared before the panel is built, because the constructor already
    // starts the screen.
    Log::global().clear_history();
    Panel<typename decltype(type)::type> p(c().stored);
    EXPECT_EQ(p.level(), c().level);
    expect_marks(p.quality_marks(), c().marks);
    EXPECT_EQ(Log::global().contains("is not a quality choice"), c().logged);
    // Checking never writes the choice back.
    EXPECT_EQ(p.store.get_int("Graphics"), c().stored.value_or(0));
  });
}

// Stored numbers run against the levels: 0 gives level 5, 1 gives 3, 2 gives 2 and 3 gives 1.
// Stored 1 writes High's mark alone, hence {U, U, Y}, while the other known values write all three
// marks. Unknown values change neither level nor marks and are logged.
INSTANTIATE_TEST_SUITE_P(
    StoredQualities, SettingsStoredQualityTest,
    ::testing::Combine(::testing::Values(StoredQuality{"absent: Ultra", std::nullopt, 5, {W, W, Y}, false},
                                         StoredQuality{"0: Ultra", 0, 5, {W, W, Y}, false},
                                         StoredQuality{"1: as High leaves it", 1, 3, {U, U, Y}, false},
                                         StoredQuality{"2: Medium", 2, 2, {W, Y, W}, false},
                                         StoredQuality{"3: Low", 3, 1, {Y, W, W}, false},
                                         StoredQuality{"7: unknown", 7, kUntouchedLevel, {U, U, U}, true},
                                         StoredQuality{"-1: unknown", -1, kUntouchedLevel, {U, U, U}, true}),
                       kScreens),
    OnScreenNamer{});

// A stored level, the steps it has given up and the labels the buttons show.
struct AdaptedLabels {
  const char* name;
  std::int32_t stored;
  int steps;
  std::vector<std::string> labels;  // Low, Medium, High, Ultra
};
TR_PRINT_CASE_BY_NAME(AdaptedLabels)

class SettingsAdaptedLabelTest : public SettingsScreenCaseTest<AdaptedLabels> {};

TEST_P(SettingsAdaptedLabelTest, theLevelInForceIsLabelledAdaptedWhileItGivesUpFeatures) {
  on_screen(screen(), [&](auto type) {
    Panel<typename decltype(type)::type> p(c().stored);
    // The steps are set after the screen has started, so CheckQuality has to run again for the
    // labels to take them in.
    p.runtime.globals().quality_steps = c().steps;
    p.screen->CheckQuality();
    p.frames(1);
    EXPECT_EQ(p.screen->LowText->text, c().labels[0]);
    EXPECT_EQ(p.screen->MediumText->text, c().labels[1]);
    EXPECT_EQ(p.screen->HighText->text, c().labels[2]);
    EXPECT_EQ(p.screen->UltraText->text, c().labels[3]);
    // The adapted label is drawn smaller, to fit its button on two lines; the others
    // keep the panel's size.
    for (const Text* label :
         {p.screen->LowText.get(), p.screen->MediumText.get(), p.screen->HighText.get(), p.screen->UltraText.get()}) {
      // The expected size follows from the text found, which the checks above have already
      // compared with the table.
      const bool adapted = label->text.find("(adapted)") != std::string::npos;
      EXPECT_EQ(label->font_size, adapted ? 20 : 24) << label->text;
    }
  });
}

// Only the level in force gains the suffix: stored 2 with one step gives "Medium (adapted)" and
// leaves the other three labels plain. The number of steps does not appear in the text.
INSTANTIATE_TEST_SUITE_P(
    Levels, SettingsAdaptedLabelTest,
    ::testing::Combine(
        ::testing::Values(AdaptedLabels{"Ultra as stored", 0, 0, {"Low", "Medium", "High", "Ultra"}},
                          AdaptedLabels{"Ultra adapted", 0, 2, {"Low", "Medium", "High", "Ultra (adapted)"}},
                          AdaptedLabels{"Medium adapted", 2, 1, {"Low", "Medium (adapted)", "High", "Ultra"}}),
        kScreens),
    OnScreenNamer{});

class SettingsAdaptedSizeTest : public ::testing::TestWithParam<Screen> {};

// Takes one panel through both states, since a fresh panel could not show that the smaller size is
// undone. Three steps shrink Ultra's label to 20, and zero steps must bring back both the plain
// text and size 24.
TEST_P(SettingsAdaptedSizeTest, anAdaptedLabelTakesBackThePanelsSizeWhenTheLevelIsWhole) {
  on_screen(GetParam(), [&](auto type) {
    Panel<typename decltype(type)::type> p(0);
    p.runtime.globals().quality_steps = 3;
    p.screen->CheckQuality();
    p.frames(1);
    EXPECT_EQ(p.screen->UltraText->font_size, 20);
    p.runtime.globals().quality_steps = 0;
    p.screen->CheckQuality();
    p.frames(1);
    EXPECT_EQ(p.screen->UltraText->text, "Ultra");
    EXPECT_EQ(p.screen->UltraText->font_size, 24);
  });
}

// With no namer given, GoogleTest numbers these two cases instead of naming them.
INSTANTIATE_TEST_SUITE_P(BothScreens, SettingsAdaptedSizeTest, kScreens);

// Quality buttons pressed in turn on a fresh profile, and the level, marks and stored
// choice they leave.
struct QualityPresses {
  const char* name;
  std::vector<QualityButton> presses;
  int level;
  std::vector<Mark> marks;
  std::int32_t stored;
};
TR_PRINT_CASE_BY_NAME(QualityPresses)

class SettingsQualityButtonTest : public SettingsScreenCaseTest<QualityPresses> {};

TEST_P(SettingsQualityButtonTest, qualityButtonsSwitchMarkAndStore) {
  on_screen(screen(), [&](auto type) {
    Panel<typename decltype(type)::type> p;  // fresh profile: starts at Ultra
    // No frame runs between the presses or before the checks, so each handler must switch, mark
    // and store within its own call.
    for (const QualityButton button : c().presses) {
      press(*p.screen, button);
    }
    EXPECT_EQ(p.level(), c().level);
    expect_marks(p.quality_marks(), c().marks);
    EXPECT_EQ(p.store.get_int("Graphics"), c().stored);
  });
}

using QB = QualityButton;
// High marks itself without clearing the others. After Low the marks are {Y, W, W}, and High then
// leaves {Y, W, Y}; pressed alone it gives {W, W, Y} because the start at Ultra had already
// whitened Low and Medium. Low, Medium and Ultra write all three marks, so "Low then Ultra" ends
// at {W, W, Y}.
INSTANTIATE_TEST_SUITE_P(
    Presses, SettingsQualityButtonTest,
    ::testing::Combine(::testing::Values(QualityPresses{"Low", {QB::Low}, 1, {Y, W, W}, 3},
                                         QualityPresses{"Medium", {QB::Medium}, 2, {W, Y, W}, 2},
                                         QualityPresses{"High", {QB::High}, 3, {W, W, Y}, 1},
                                         QualityPresses{"Ultra", {QB::Ultra}, 5, {W, W, Y}, 0},
                                         QualityPresses{"Low then Ultra", {QB::Low, QB::Ultra}, 5, {W, W, Y}, 0},
                                         QualityPresses{"Low then High", {QB::Low, QB::High}, 3, {Y, W, Y}, 1},
                                         QualityPresses{"Medium then High", {QB::Medium, QB::High}, 3, {W, Y, Y}, 1}),
                       kScreens),
    OnScreenNamer{});

// A stored controls choice and what the screen makes of it at start.
struct StoredControls {
  const char* name;
  std::optional<std::int32_t> stored;
  ControlMode mode;
  std::vector<Mark> marks;  // Tilt, Arrows, Steering
};
TR_PRINT_CASE_BY_NAME(StoredControls)

class SettingsStoredControlsTest : public SettingsScreenCaseTest<StoredControls> {};

TEST_P(SettingsStoredControlsTest, startAppliesTheStoredControls) {
  on_screen(screen(), [&](auto type) {
    // The quality key is left absent, so only the controls choice varies.
    Panel<typename decltype(type)::type> p(std::nullopt, c().stored);
    EXPECT_EQ(p.runtime.globals().control_mode, c().mode);
    expect_marks(p.control_marks(), c().marks);
  });
}

// An absent key acts like 0 and selects the arrows. The unknown 3 writes neither mode nor marks,
// unlike an unknown sound value, which counts as off.
INSTANTIATE_TEST_SUITE_P(StoredChoices, SettingsStoredControlsTest,
                         ::testing::Combine(::testing::Values(
                                                StoredControls{
                                                    "absent: arrows", std::nullopt, ControlMode::Buttons, {W, Y, W}},
                                                StoredControls{"0: arrows", 0, ControlMode::Buttons, {W, Y, W}},
                                                StoredControls{"1: steering wheel", 1, ControlMode::Wheel, {W, W, Y}},
                                                StoredControls{"2: tilt", 2, ControlMode::Tilt, {Y, W, W}},
                                                StoredControls{"3: unknown", 3, kUntouchedMode, {U, U, U}}),
                                            kScreens),
                         OnScreenNamer{});

// A controls button pressed while in tilt, and the mode, marks and stored choice after.
struct ControlsPress {
  const char* name;
  ControlsButton press;
  ControlMode mode;
  std::vector<Mark> marks;
  std::int32_t stored;
};
TR_PRINT_CASE_BY_NAME(ControlsPress)

class SettingsControlsButtonTest : public SettingsScreenCaseTest<ControlsPress> {};

TEST_P(SettingsControlsButtonTest, controlButtonsMarkSwitchAndStore) {
  on_screen(screen(), [&](auto type) {
    // Starting in tilt means the Arrows and Steering cases must also clear Tilt's yellow mark,
    // while the Tilt case checks that pressing the current choice again keeps it.
    Panel<typename decltype(type)::type> p(std::nullopt, 2);  // starts in tilt
    press(*p.screen, c().press);
    EXPECT_EQ(p.runtime.globals().control_mode, c().mode);
    expect_marks(p.control_marks(), c().marks);
    EXPECT_EQ(p.store.get_int("VehicleControls"), c().stored);
  });
}

// The stored numbers mirror the table of stored controls above: what a button writes here selects
// the same mode at the next start.
INSTANTIATE_TEST_SUITE_P(
    Presses, SettingsControlsButtonTest,
    ::testing::Combine(
        ::testing::Values(ControlsPress{"TiltControls", ControlsButton::Tilt, ControlMode::Tilt, {Y, W, W}, 2},
                          ControlsPress{"ArrowsControls", ControlsButton::Arrows, ControlMode::Buttons, {W, Y, W}, 0},
                          ControlsPress{
                              "SteeringControls", ControlsButton::Steering, ControlMode::Wheel, {W, W, Y}, 1}),
        kScreens),
    OnScreenNamer{});

// A stored sound choice, the listener before the screen checks it and whether it is
// paused after: what was set before makes no difference.
struct StoredSound {
  const char* name;
  std::optional<std::int32_t> stored;
  bool paused_before;
  bool paused;
  std::vector<Mark> marks;  // SoundOn, SoundOff
};
TR_PRINT_CASE_BY_NAME(StoredSound)

const StoredSound kStoredSounds[] = {
    {"absent, running before", std::nullopt, false, false, {Y, W}},
    {"absent, paused before", std::nullopt, true, false, {Y, W}},
    {"0: on, running before", 0, false, false, {Y, W}},
    {"0: on, paused before", 0, true, false, {Y, W}},
    {"1: off, running before", 1, false, true, {W, Y}},
    {"1: off, paused before", 1, true, true, {W, Y}},
    {"2: unknown, running before", 2, false, true, {W, Y}},
    {"2: unknown, paused before", 2, true, true, {W, Y}},
};

class SettingsStoredSoundTest : public SettingsScreenCaseTest<StoredSound> {};

TEST_P(SettingsStoredSoundTest, startAppliesTheStoredSound) {
  on_screen(screen(), [&](auto type) {
    Panel<typename decltype(type)::type> p;
    // Set after the constructor's frame, so that the screen's start cannot overwrite it before
    // CheckSound is called by hand.
    p.runtime.globals().audio_listener_paused = c().paused_before;
    if (c().stored) {
      p.store.set_int("GameSound", *c().stored);
    }
    p.screen->CheckSound();
    EXPECT_EQ(p.runtime.globals().audio_listener_paused, c().paused);
    expect_marks(p.sound_marks(), c().marks);
  });
}

// Eight rows on two screens make sixteen tests. Each stored value appears with the listener both
// running and paused, and both rows expect the same result.
INSTANTIATE_TEST_SUITE_P(StoredChoices, SettingsStoredSoundTest,
                         ::testing::Combine(::testing::ValuesIn(kStoredSounds), kScreens), OnScreenNamer{});

// A sound button pressed on one screen, with the listener before and after and what is
// stored and marked.
struct SoundPress {
  const char* name;
  // Selects the screen. This table is not combined with kScreens because the expected listener
  // state differs between the two.
  bool menu;
  bool pause_sound;  // PauseSound, else ResumeSound
  bool listener_before;
  bool listener_after;
  std::int32_t stored;
  std::vector<Mark> marks;
};
TR_PRINT_CASE_BY_NAME(SoundPress)

class SettingsSoundButtonsTest : public ::testing::TestWithParam<SoundPress> {};

// The one difference in behaviour: the menu's sound buttons act at once, the pause
// screen's only mark and store the choice (applied by Resume, see the HUD tests).
TEST_P(SettingsSoundButtonsTest, actAtOnceInTheMenuAndWaitInThePauseScreen) {
  const SoundPress& c = GetParam();
  on_screen(c.menu ? Screen::MainMenu : Screen::PauseScreen, [&](auto type) {
    Panel<typename decltype(type)::type> p;
    p.runtime.globals().audio_listener_paused = c.listener_before;
    c.pause_sound ? p.screen->PauseSound() : p.screen->ResumeSound();
    EXPECT_EQ(p.runtime.globals().audio_listener_paused, c.listener_after);
    EXPECT_EQ(p.store.get_int("GameSound"), c.stored);
    expect_marks(p.sound_marks(), c.marks);
    // On the pause screen this field holds the pressed choice while the listener stays as it was.
    // In the menu it stays false, even after PauseSound.
    EXPECT_EQ(p.screen->PauseAudio, !c.menu && c.pause_sound);
  });
}

// The pause screen rows keep the listener's earlier state: "pause screen on" stores 0 and marks
// SoundOn, yet the listener is still paused afterwards. The menu rows change it within the press.
INSTANTIATE_TEST_SUITE_P(
    Presses, SettingsSoundButtonsTest,
    ::testing::Values(SoundPress{"menu off", true, true, false, true, 1, {W, Y}},
                      SoundPress{"menu on", true, false, true, false, 0, {Y, W}},
                      SoundPress{"pause screen off", false, true, true, true, 1, {W, Y}},
                      SoundPress{"pause screen on", false, false, true, true, 0, {Y, W}},
                      SoundPress{"pause screen off, listener running", false, true, false, false, 1, {W, Y}}),
    CaseNamer{});

// Compares addresses, so a lookup must return the table's own entry and not a copy. It also
// catches two entries sharing a stored value, since the lookup could return only one of them.
TEST(SettingsRulesTest, everyStoredValueMapsBackToTheButtonThatWritesIt) {
  for (const QualityChoice& choice : quality_choices()) {
    SCOPED_TRACE(choice.stored);
    EXPECT_EQ(quality_for_stored(choice.stored), &choice);
  }
  for (const ControlsChoice& choice : controls_choices()) {
    SCOPED_TRACE(choice.stored);
    EXPECT_EQ(controls_for_stored(choice.stored), &choice);
  }
  // The known quality values are 0 to 3, so 4 is just past the end, and -1 lies below the controls
  // values. Callers must expect a null pointer for such numbers.
  EXPECT_EQ(quality_for_stored(4), nullptr);
  EXPECT_EQ(controls_for_stored(-1), nullptr);
}

// Calls the rules with a default SettingsMarks, so there is no widget to colour. The presses must
// still change the globals: Medium gives level 2, Steering gives the wheel, and the sound press
// leaves the listener paused.
TEST(SettingsRulesTest, missingWidgetsAreSkipped) {
  TestRuntime t;
  const SettingsMarks none;
  press_quality(t.runtime, none, QualityButton::Medium);
  press_controls(t.runtime, none, ControlsButton::Steering);
  press_sound(t.runtime, none, false, true);
  EXPECT_EQ(t.runtime.globals().quality_level, 2);
  EXPECT_EQ(t.runtime.globals().control_mode, ControlMode::Wheel);
  EXPECT_TRUE(t.runtime.globals().audio_listener_paused);
}

}  // namespace
}  // namespace tr::test
