/*
 * Checks which button escape_button picks on a screen of buttons, and which buttons is_back_button
 * accepts. The first group builds a canvas of buttons bound to handler names, runs a frame and
 * asks for the pick, sometimes again after switching buttons on or off. The second group tests
 * single buttons outside any canvas, from a table of object names and handlers. Nothing is clicked
 * in either group, so the handler names serve only as labels to be recognised.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input/UiShortcuts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"

namespace tr {
namespace {

// A screen of buttons; each button is placed apart from the others and bound to one
// handler by name (nothing is clicked here, so the handlers need not exist).
struct ScreenTest : ::testing::Test, test::TestRuntime {
  ScreenTest() : ui(std::make_shared<UiSystem>(Vec2(1280.0F, 720.0F))) {
    runtime.add_system(ui);
    canvas = &runtime.active_scene()->create_object("Canvas");
    canvas->add_component<Canvas>();
  }

  // Each call takes the next slot in a row: the first button spans x -500 to -400, the second -390
  // to -290, leaving 10 units between neighbours so that no button covers another. The order of
  // the calls is also the order of the canvas's children, which the tests rely on.
  Button& button(const std::string& name, const std::string& handler) {
    SceneObject& o = canvas->add_child(name);
    auto& rect = o.add_component<UiRect>();
    const float x = -500.0F + 110.0F * static_cast<float>(count++);
    rect.offset_min = Vec2(x, -40.0F);
    rect.offset_max = Vec2(x + 100.0F, 40.0F);
    auto& b = o.add_component<Button>();
    b.on_click.push_back(ButtonBinding{nullptr, handler, {}});
    return b;
  }

  // Runs a frame before asking, so each answer follows an update made after the test's latest
  // change. Null means that no button qualifies.
  Button* escape() {
    frames(1);
    return escape_button(*ui);
  }

  std::shared_ptr<UiSystem> ui;
  SceneObject* canvas = nullptr;
  int count = 0;
};

TEST_F(ScreenTest, pausesGameplayBeforeAnythingElse) {
  button("BackToMenu", "GameplayUIManager.BackToMenu");
  Button& pause = button("PauseButton", "GameplayUIManager.Pause");
  EXPECT_EQ(escape(), &pause);
}

TEST_F(ScreenTest, resumesFromThePauseScreen) {
  Button& pause = button("PauseButton", "GameplayUIManager.Pause");
  Button& resume = button("ResumeButton", "GameplayUIManager.Resume");
  button("BackToMenu", "GameplayUIManager.BackToMenu");
  // The pause button may stay up behind the pause screen.
  EXPECT_EQ(escape(), &resume);
  // With the pause button gone the answer must not change; then the two swap, and Pause must win
  // although BackToMenu was added after it.
  pause.object().set_active(false);
  EXPECT_EQ(escape(), &resume);
  resume.object().set_active(false);
  pause.object().set_active(true);
  EXPECT_EQ(escape(), &pause);
}

// Yes is added last but its handler does not make it a back button, so the pick falls to No
// beneath it.
TEST_F(ScreenTest, takesTheTopmostBackButtonInMenus) {
  button("Play", "MainMenuHandler.PlayButton");
  button("Quit", "MainMenuHandler.Exit");
  Button& no = button("No", "MainMenuHandler.ExitNO");
  button("Yes", "MainMenuHandler.ExitYes");
  EXPECT_EQ(escape(), &no);
}

TEST_F(ScreenTest, passesOverButtonsThatCannotBePressed) {
  Button& close = button("CloseButton", "MainMenuHandler.SettingsExit");
  Button& hidden = button("Back", "Garage.BackBtn");
  // Back was added later and would come first, but a button that cannot be pressed is skipped and
  // the search goes on to CloseButton.
  hidden.pressable = false;
  EXPECT_EQ(escape(), &close);
  close.object().set_active(false);
  EXPECT_EQ(escape(), nullptr);
}

// A button's object name and the handler it is bound to ("": none), and whether that
// makes it a back button.
struct BackButtonCase {
  const char* object;
  const char* handler;
  bool back;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter
// of a failing case.
[[maybe_unused]] inline void PrintTo(const BackButtonCase& c, std::ostream* out) {
  *out << c.object << " / " << c.handler;
}

class BackButtonsTest : public ::testing::TestWithParam<BackButtonCase> {};

TEST_P(BackButtonsTest, areKnownByTheirNameOrHandler) {
  const BackButtonCase& c = GetParam();
  test::TestRuntime rt;
  SceneObject& o = rt.runtime.active_scene()->create_object(c.object);
  auto& b = o.add_component<Button>();
  // A case without a handler leaves the click list empty, so the object name alone has to decide.
  if (*c.handler != '\0') {
    b.on_click.push_back(ButtonBinding{nullptr, c.handler, {}});
  }
  EXPECT_EQ(is_back_button(b), c.back);
}

// Each case is named after its object and handler ("buttonAdsPanelCancel").
INSTANTIATE_TEST_SUITE_P(Buttons, BackButtonsTest,
                         ::testing::Values(BackButtonCase{"CloseButton", "Animator.play", true},
                                           BackButtonCase{"BackBtn", "", true},
                                           BackButtonCase{"Button", "MainMenuHandler.SettingsExit", true},
                                           BackButtonCase{"Button", "MainMenuHandler.AboutUsExit", true},
                                           BackButtonCase{"Button", "MainMenuHandler.ExitNO", true},
                                           BackButtonCase{"Button", "LevelSelection.BackBtnFun", true},
                                           BackButtonCase{"Button", "AdsPanel.Cancel", true},
                                           BackButtonCase{"PlayButton", "MainMenuHandler.PlayButton", false},
                                           BackButtonCase{"Star3", "RateUsScript.StarFunction", false},
                                           BackButtonCase{"Yes", "MainMenuHandler.ExitYes", false},
                                           BackButtonCase{"Button", "GameplayUIManager.Pause", false}),
                         [](const ::testing::TestParamInfo<BackButtonCase>& info) {
                           // Several cases share the object name Button, and GoogleTest needs
                           // unique test names, so the handler is joined on.
                           return test::case_name(std::string(info.param.object) + " " + info.param.handler);
                         });

}  // namespace
}  // namespace tr
