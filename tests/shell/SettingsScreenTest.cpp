#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "gameplay/GameplayUIManager.h"
#include "platform/core/Log.h"
#include "shell/MainMenu_SettingsScreen.h"
#include "shell/SettingsChoices.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

// A colour no rule writes, to see which marks a rule leaves alone.
constexpr Color kUntouched{0.5F, 0.5F, 0.5F, 1.0F};
constexpr int kUntouchedLevel = 4;  // a quality level no rule chooses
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
  return kUntouched;
}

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
    runtime.globals().quality_level = kUntouchedLevel;
    runtime.globals().control_mode = kUntouchedMode;
    Scene& scene = *runtime.active_scene();
    SceneObject& root = scene.create_object("Settings");
    auto component = std::make_shared<Screen>();
    screen = component.get();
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
  [[nodiscard]] std::vector<Color> quality_marks() const {
    return {screen->LowText->color, screen->MediumText->color, screen->HighText->color};
  }
  [[nodiscard]] std::vector<Color> control_marks() const {
    return {screen->Tilt->color, screen->Arrows->color, screen->Steering->color};
  }
  [[nodiscard]] std::vector<Color> sound_marks() const { return {screen->SoundOn->color, screen->SoundOff->color}; }
  [[nodiscard]] int level() { return runtime.globals().quality_level; }

  Screen* screen = nullptr;
};

// Both screens follow the same rules; every table runs on each.
template <class Screen>
class SettingsScreenTest : public ::testing::Test {};
using Screens = ::testing::Types<MainMenu_SettingsScreen, GameplayUIManager>;
struct ScreenName {
  template <class T>
  static std::string GetName(int /*index*/) {
    return std::is_same_v<T, MainMenu_SettingsScreen> ? "MainMenu" : "PauseScreen";
  }
};
TYPED_TEST_SUITE(SettingsScreenTest, Screens, ScreenName);

TYPED_TEST(SettingsScreenTest, startAppliesTheStoredQuality) {
  const struct {
    const char* name;
    std::optional<std::int32_t> stored;
    int level;
    std::vector<Mark> marks;  // Low, Medium, High
    bool logged;
  } cases[] = {
      {"absent: Ultra", std::nullopt, 5, {W, W, Y}, false},
      {"0: Ultra", 0, 5, {W, W, Y}, false},
      {"1: as High leaves it", 1, 3, {U, U, Y}, false},
      {"2: Medium", 2, 2, {W, Y, W}, false},
      {"3: Low", 3, 1, {Y, W, W}, false},
      {"7: unknown", 7, kUntouchedLevel, {U, U, U}, true},
      {"-1: unknown", -1, kUntouchedLevel, {U, U, U}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log::global().clear_history();
    Panel<TypeParam> p(c.stored);
    EXPECT_EQ(p.level(), c.level);
    expect_marks(p.quality_marks(), c.marks);
    EXPECT_EQ(Log::global().contains("is not a quality choice"), c.logged);
    // Checking never writes the choice back.
    EXPECT_EQ(p.store.get_int("Graphics"), c.stored.value_or(0));
  }
}

TYPED_TEST(SettingsScreenTest, theLevelInForceIsLabelledAdaptedWhileItGivesUpFeatures) {
  const struct {
    const char* name;
    std::int32_t stored;
    int steps;
    std::vector<std::string> labels;  // Low, Medium, High, Ultra
  } cases[] = {
      {"Ultra as stored", 0, 0, {"Low", "Medium", "High", "Ultra"}},
      {"Ultra adapted", 0, 2, {"Low", "Medium", "High", "Ultra (adapted)"}},
      {"Medium adapted", 2, 1, {"Low", "Medium (adapted)", "High", "Ultra"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Panel<TypeParam> p(c.stored);
    p.runtime.globals().quality_steps = c.steps;
    p.screen->CheckQuality();
    p.frames(1);
    EXPECT_EQ(p.screen->LowText->text, c.labels[0]);
    EXPECT_EQ(p.screen->MediumText->text, c.labels[1]);
    EXPECT_EQ(p.screen->HighText->text, c.labels[2]);
    EXPECT_EQ(p.screen->UltraText->text, c.labels[3]);
    // The adapted label is drawn smaller, to fit its button on two lines; the others
    // keep the panel's size.
    for (const Text* label :
         {p.screen->LowText.get(), p.screen->MediumText.get(), p.screen->HighText.get(), p.screen->UltraText.get()}) {
      const bool adapted = label->text.find("(adapted)") != std::string::npos;
      EXPECT_EQ(label->font_size, adapted ? 20 : 24) << label->text;
    }
  }
}

TYPED_TEST(SettingsScreenTest, anAdaptedLabelTakesBackThePanelsSizeWhenTheLevelIsWhole) {
  Panel<TypeParam> p(0);
  p.runtime.globals().quality_steps = 3;
  p.screen->CheckQuality();
  p.frames(1);
  EXPECT_EQ(p.screen->UltraText->font_size, 20);
  p.runtime.globals().quality_steps = 0;
  p.screen->CheckQuality();
  p.frames(1);
  EXPECT_EQ(p.screen->UltraText->text, "Ultra");
  EXPECT_EQ(p.screen->UltraText->font_size, 24);
}

TYPED_TEST(SettingsScreenTest, qualityButtonsSwitchMarkAndStore) {
  using Press = void (TypeParam::*)();
  const struct {
    const char* name;
    std::vector<Press> presses;
    int level;
    std::vector<Mark> marks;
    std::int32_t stored;
  } cases[] = {
      {"Low", {&TypeParam::Low}, 1, {Y, W, W}, 3},
      {"Medium", {&TypeParam::Medium}, 2, {W, Y, W}, 2},
      {"High", {&TypeParam::High}, 3, {W, W, Y}, 1},
      {"Ultra", {&TypeParam::Ultra}, 5, {W, W, Y}, 0},
      {"Low then Ultra", {&TypeParam::Low, &TypeParam::Ultra}, 5, {W, W, Y}, 0},
      {"Low then High", {&TypeParam::Low, &TypeParam::High}, 3, {Y, W, Y}, 1},
      {"Medium then High", {&TypeParam::Medium, &TypeParam::High}, 3, {W, Y, Y}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Panel<TypeParam> p;  // fresh profile: starts at Ultra
    for (Press press : c.presses) {
      (p.screen->*press)();
    }
    EXPECT_EQ(p.level(), c.level);
    expect_marks(p.quality_marks(), c.marks);
    EXPECT_EQ(p.store.get_int("Graphics"), c.stored);
  }
}

TYPED_TEST(SettingsScreenTest, startAppliesTheStoredControls) {
  const struct {
    const char* name;
    std::optional<std::int32_t> stored;
    ControlMode mode;
    std::vector<Mark> marks;  // Tilt, Arrows, Steering
  } cases[] = {
      {"absent: arrows", std::nullopt, ControlMode::Buttons, {W, Y, W}},
      {"0: arrows", 0, ControlMode::Buttons, {W, Y, W}},
      {"1: steering wheel", 1, ControlMode::Wheel, {W, W, Y}},
      {"2: tilt", 2, ControlMode::Tilt, {Y, W, W}},
      {"3: unknown", 3, kUntouchedMode, {U, U, U}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Panel<TypeParam> p(std::nullopt, c.stored);
    EXPECT_EQ(p.runtime.globals().control_mode, c.mode);
    expect_marks(p.control_marks(), c.marks);
  }
}

TYPED_TEST(SettingsScreenTest, controlButtonsMarkSwitchAndStore) {
  using Press = void (TypeParam::*)();
  const struct {
    const char* name;
    Press press;
    ControlMode mode;
    std::vector<Mark> marks;
    std::int32_t stored;
  } cases[] = {
      {"TiltControls", &TypeParam::TiltControls, ControlMode::Tilt, {Y, W, W}, 2},
      {"ArrowsControls", &TypeParam::ArrowsControls, ControlMode::Buttons, {W, Y, W}, 0},
      {"SteeringControls", &TypeParam::SteeringControls, ControlMode::Wheel, {W, W, Y}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Panel<TypeParam> p(std::nullopt, 2);  // starts in tilt
    (p.screen->*c.press)();
    EXPECT_EQ(p.runtime.globals().control_mode, c.mode);
    expect_marks(p.control_marks(), c.marks);
    EXPECT_EQ(p.store.get_int("VehicleControls"), c.stored);
  }
}

TYPED_TEST(SettingsScreenTest, startAppliesTheStoredSound) {
  const struct {
    std::optional<std::int32_t> stored;
    bool paused;
    std::vector<Mark> marks;  // SoundOn, SoundOff
  } cases[] = {{std::nullopt, false, {Y, W}}, {0, false, {Y, W}}, {1, true, {W, Y}}, {2, true, {W, Y}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or(-100));
    for (const bool paused_before : {false, true}) {
      Panel<TypeParam> p;
      p.runtime.globals().audio_listener_paused = paused_before;
      if (c.stored) {
        p.store.set_int("GameSound", *c.stored);
      }
      p.screen->CheckSound();
      EXPECT_EQ(p.runtime.globals().audio_listener_paused, c.paused);
      expect_marks(p.sound_marks(), c.marks);
    }
  }
}

// The one difference in behaviour: the menu's sound buttons act at once, the pause
// screen's only mark and store the choice (applied by Resume, see the HUD tests).
TEST(SettingsSoundButtonsTest, actAtOnceInTheMenuAndWaitInThePauseScreen) {
  const struct {
    const char* name;
    bool menu;
    bool pause_sound;  // PauseSound, else ResumeSound
    bool listener_before;
    bool listener_after;
    std::int32_t stored;
    std::vector<Mark> marks;
  } cases[] = {
      {"menu off", true, true, false, true, 1, {W, Y}},
      {"menu on", true, false, true, false, 0, {Y, W}},
      {"pause screen off", false, true, true, true, 1, {W, Y}},
      {"pause screen on", false, false, true, true, 0, {Y, W}},
      {"pause screen off, listener running", false, true, false, false, 1, {W, Y}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = [&](auto& p) {
      p.runtime.globals().audio_listener_paused = c.listener_before;
      c.pause_sound ? p.screen->PauseSound() : p.screen->ResumeSound();
      EXPECT_EQ(p.runtime.globals().audio_listener_paused, c.listener_after);
      EXPECT_EQ(p.store.get_int("GameSound"), c.stored);
      expect_marks(p.sound_marks(), c.marks);
      EXPECT_EQ(p.screen->PauseAudio, !c.menu && c.pause_sound);
    };
    if (c.menu) {
      Panel<MainMenu_SettingsScreen> p;
      run(p);
    } else {
      Panel<GameplayUIManager> p;
      run(p);
    }
  }
}

TEST(SettingsRulesTest, everyStoredValueMapsBackToTheButtonThatWritesIt) {
  for (const QualityChoice& choice : quality_choices()) {
    SCOPED_TRACE(choice.stored);
    EXPECT_EQ(quality_for_stored(choice.stored), &choice);
  }
  for (const ControlsChoice& choice : controls_choices()) {
    SCOPED_TRACE(choice.stored);
    EXPECT_EQ(controls_for_stored(choice.stored), &choice);
  }
  EXPECT_EQ(quality_for_stored(4), nullptr);
  EXPECT_EQ(controls_for_stored(-1), nullptr);
}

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
