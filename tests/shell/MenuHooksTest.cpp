/*
 * Tests the small handlers that menu buttons and animation events call: a button's click
 * animation, the blackout overlays, and the reload and quit buttons. The animation test goes the
 * whole way, from a click through its binding to the animator and the clip from the content
 * folder. The other tests call a handler on a scene built by hand and read the objects, the host
 * or the log. The HUD instance and the painted texture are static and outlast a test's runtime, so
 * the tests that set them clear them again at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gameplay/GameplayUIManager.h"
#include "garage/BrushPaint.h"
#include "platform/animation/AnimationLoader.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "shell/BlackoutCanvas.h"
#include "shell/Exit.h"
#include "shell/MenuBtnAnim.h"
#include "shell/menuBlackout.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"

#ifndef TR_CONTENT_DIR
#error "TR_CONTENT_DIR names the game's content folder"
#endif

namespace tr::test {
namespace {

// A menu button as the main menu's scene file makes it, with the game's own button
// animation: the click raises "Clicked", an event at the end of the click clip lowers it.
class MenuButtonAnimationTest : public ::testing::Test, public TestRuntime {
 protected:
  MenuButtonAnimationTest() {
    runtime.add_system(std::make_shared<AnimationSystem>());
    // Loaded before the controller is looked up by name below. The fatal ASSERT macros cannot be
    // used in a constructor, so a failure is only recorded here and the test body stops on a null
    // controller.
    EXPECT_GE(load_animation_file(std::string(TR_CONTENT_DIR) + "/animations/menu.json", runtime.assets()), 3);
    SceneObject& object = runtime.active_scene()->create_object("PlayButton");
    animator = &object.add_component<Animator>();
    animator->controller = runtime.assets().find_as<AnimatorController>("MenuButton");
    object.add_component<MenuBtnAnim>().anim = animator;
    button = &object.add_component<Button>();
    // The binding names the component and its method as text, so the click also covers the lookup
    // of the handler.
    button->on_click.push_back(ButtonBinding{&object, "MenuBtnAnim.ButtonClicked", {}});
    frames(1);
  }
  Animator* animator = nullptr;
  Button* button = nullptr;
};

TEST_F(MenuButtonAnimationTest, clickPlaysTheClipOnceAndItsEventReadiesTheNextClick) {
  ASSERT_NE(animator->controller.get(), nullptr);
  EXPECT_EQ(animator->current_state(), "Idle");
  // The second round shows that the first left nothing behind: the button can be clicked again and
  // the clip plays again from Idle.
  for (int click = 0; click < 2; ++click) {
    SCOPED_TRACE(click);
    ASSERT_TRUE(button->click());
    EXPECT_TRUE(animator->get_bool(MenuBtnAnim::kClicked));
    // Two frames let the animator see the raised flag and change state. The half second after that
    // covers the rest of the clip, the event that lowers the flag and the return to Idle.
    frames(2);
    EXPECT_EQ(animator->current_state(), "Click");
    seconds(0.5);
    EXPECT_FALSE(animator->get_bool(MenuBtnAnim::kClicked));
    EXPECT_EQ(animator->current_state(), "Idle");
  }
}

// The animator reference stays null, and the handler must log the object's name and return instead
// of using it.
TEST(MenuBtnAnimTest, missingAnimatorIsReported) {
  TestRuntime t;
  auto& anim = t.runtime.active_scene()->create_object("Bare").add_component<MenuBtnAnim>();
  anim.ButtonClicked();
  EXPECT_TRUE(Log::global().contains("MenuBtnAnim on Bare: anim is not set in the scene"));
}

TEST(BlackoutCanvasTest, disableCanvasHidesItsOwnObjectOnly) {
  TestRuntime t;
  SceneObject& overlay = t.runtime.active_scene()->create_object("Blackout");
  // A bystander that shows the handler switches off its own object and not the scene around it.
  SceneObject& other = t.runtime.active_scene()->create_object("Other");
  overlay.add_component<BlackoutCanvas>().DisableCanvas();
  EXPECT_FALSE(overlay.active_self());
  EXPECT_TRUE(other.active_self());
}

TEST(BlackoutCanvasTest, disableMissionStartPanelHidesTheHudsOffer) {
  TestRuntime t;
  Scene& scene = *t.runtime.active_scene();
  SceneObject& offer = scene.create_object("MissionStartPanel");
  // The HUD's object stays inactive: only its instance and its panel field take part.
  SceneObject& hud_object = scene.create_object("HUD");
  hud_object.set_active(false);
  auto& hud = hud_object.add_component<GameplayUIManager>();
  hud.MissionStartPanel = &offer;
  GameplayUIManager::instance = &hud;
  auto& blackout = scene.create_object("Blackout").add_component<BlackoutCanvas>();
  blackout.DisableMissionStartPanel();
  EXPECT_FALSE(offer.active_self());
  // Left set, the static instance would carry over into later tests; the next one asserts that it
  // is empty before it begins.
  GameplayUIManager::instance = nullptr;
}

TEST(BlackoutCanvasTest, disableMissionStartPanelOutsideGameplayIsReported) {
  TestRuntime t;
  // The case needs a missing HUD, so a leftover instance stops the test here.
  ASSERT_FALSE(GameplayUIManager::instance);
  t.runtime.active_scene()->create_object("Blackout").add_component<BlackoutCanvas>().DisableMissionStartPanel();
  EXPECT_TRUE(Log::global().contains("no gameplay HUD in this scene"));
}

TEST(MenuBlackoutTest, enableLoadingIconShowsTheIcon) {
  TestRuntime t;
  SceneObject& icon = t.runtime.active_scene()->create_object("Loading");
  // Hidden first, so the final check can only pass if the handler showed it.
  icon.set_active(false);
  auto& blackout = t.runtime.active_scene()->create_object("Blackout").add_component<menuBlackout>();
  blackout.Loading = &icon;
  blackout.EnableLoadingIcon();
  EXPECT_TRUE(icon.active_self());
}

// A reload button's handler and the scene it names.
struct ReloadButton {
  const char* name;
  const char* handler;
  const char* scene;
};
TR_PRINT_CASE_BY_NAME(ReloadButton)

class ExitTest : public ::testing::TestWithParam<ReloadButton> {};

// Neither "Game" nor "scene" is registered, so both requests must end in a log line that names the
// scene, with "Here" still active and no quit asked for.
TEST_P(ExitTest, reloadButtonsNameScenesTheGameDoesNotHaveAndStayPut) {
  const ReloadButton& c = GetParam();
  TestRuntime t;
  t.runtime.register_scene("Here", SceneRecipe{});
  ASSERT_TRUE(t.runtime.load_scene_now("Here"));
  // This pointer owns the texture for the whole test, while the static reference is only given its
  // address.
  auto texture = std::make_shared<Texture>("Handed");
  BrushPaint::paintedTexture = texture.get();
  auto& exit = t.runtime.active_scene()->create_object("ExitButtons").add_component<Exit>();
  t.frames(1);
  // The log is shared by the whole process. Clearing it ties the message checked below to this
  // press.
  Log::global().clear_history();
  exit.type().handler(c.handler)->invoke(exit, HandlerArg{});
  // Gives a scene request time to take effect, so an unwanted change would show in the name check.
  t.frames(2);
  EXPECT_EQ(t.runtime.active_scene()->name(), "Here");
  EXPECT_TRUE(Log::global().contains(std::string("\"") + c.scene + "\" is not part of the game"));
  EXPECT_FALSE(t.runtime.host().quit_requested());
  // Only the garage button clears the painter's hand-over texture.
  EXPECT_EQ(BrushPaint::paintedTexture.get() == nullptr, std::string(c.handler) == "Garage");
  BrushPaint::paintedTexture = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Buttons, ExitTest,
                         ::testing::Values(ReloadButton{"RetryGame", "RetryGame", "Game"},
                                           ReloadButton{"Garage", "Garage", "scene"}),
                         CaseNamer{});

// The quit request must be visible straight after the call, with no frame stepped.
TEST(ExitTest, exitGameQuits) {
  TestRuntime t;
  t.runtime.active_scene()->create_object("ExitButtons").add_component<Exit>().ExitGame();
  EXPECT_TRUE(t.runtime.host().quit_requested());
}

}  // namespace
}  // namespace tr::test
