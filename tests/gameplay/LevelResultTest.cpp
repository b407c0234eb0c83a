/*
 * Checks how a level's result reaches the player: the result panels, the time scale, the scene a
 * button leaves for, and the watch that fails the level when the truck stays tipped. The fixture
 * builds the panels, loading manager, gameplay handler and truck in one runtime, and the tests
 * either call the panel methods directly or lay the truck over and let simulated seconds pass.
 * Time scale is shared state here: showing the failed panel sets it to 0, and a button press puts
 * it back to 1.
 */
#include <gtest/gtest.h>

#include "gameplay/GameplayHandler.h"
#include "gameplay/LevelFailWatch.h"
#include "gameplay/NewGamePlayUI.h"
#include "shell/LoadingManager.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PhysicsTestRuntime.h"

namespace tr::test {
namespace {

// The result panels with a loading manager to leave through, and a truck on a street
// that the fail watch keeps an eye on.
class LevelResultTest : public ::testing::Test, public PhysicsTestRuntime {
 protected:
  LevelResultTest() {
    ground();
    SceneObject& canvas = object("LevelCanvas");
    ui = &canvas.add_component<NewGamePlayUI>();
    ui->LevelCompletePanel = &canvas.add_child("Complete");
    ui->LevelFailedPanel = &canvas.add_child("Failed");
    ui->LevelCompletePanel->set_active(false);
    ui->LevelFailedPanel->set_active(false);
    loading = &object("Loading").add_component<LoadingManager>();
    gameplay = &object("Gameplay").add_component<GameplayHandler>();
    truck = &object("Truck", Vec3(0.0F, 0.6F, 0.0F));
    truck->set_tag("Player");
    truck->add_component<RigidBody>().mass = 4000.0F;
    truck->add_component<BoxCollider>().size = Vec3(2.5F, 1.0F, 8.0F);
    gameplay->playerCar = truck;
    watch = &object("Rules").add_component<LevelFailWatch>();
    frames(1);
  }
  // The instance pointers are static and would outlive this fixture's objects, so they are cleared
  // before the next test builds its own.
  ~LevelResultTest() override {
    NewGamePlayUI::instance = nullptr;
    LoadingManager::instance = nullptr;
    GameplayHandler::instance = nullptr;
  }
  // Lays the truck on its side (or at `roll` degrees) at rest.
  void tip(float roll) {
    RigidBody& body = *truck->get_component<RigidBody>();
    // The 2.5 by 1.0 cross-section reaches at most about 1.35 from its centre, so a centre at 1.4
    // keeps the box above height 0 at any roll.
    body.teleport(Vec3(0.0F, 1.4F, 0.0F), quat_from_euler_degrees(Vec3(0.0F, 0.0F, roll)));
    body.set_velocity(Vec3(0.0F));
  }

  NewGamePlayUI* ui = nullptr;
  LoadingManager* loading = nullptr;
  GameplayHandler* gameplay = nullptr;
  SceneObject* truck = nullptr;
  LevelFailWatch* watch = nullptr;
};

// A button of the failed panel and the scene it leaves for.
struct ResultButton {
  const char* name;
  // A plain function pointer, so the lambdas in the case list must capture nothing; the unary plus
  // converts them.
  void (*press)(NewGamePlayUI&);
  const char* scene;
};
TR_PRINT_CASE_BY_NAME(ResultButton)

class LevelResultButtonTest : public LevelResultTest, public ::testing::WithParamInterface<ResultButton> {};

TEST_P(LevelResultButtonTest, eachButtonRestoresTimeAndLeavesForItsScene) {
  const ResultButton& c = GetParam();
  store.set_int("SelectedLevel", 4);
  ui->LevelFailedUI();
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 0.0);
  EXPECT_TRUE(ui->LevelFailedPanel->active_self());
  c.press(*ui);
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 1.0);
  EXPECT_EQ(loading->SceneName, c.scene);
  EXPECT_EQ(store.get_int("SelectedLevel"), 4);  // nothing stored
}

INSTANTIATE_TEST_SUITE_P(Buttons, LevelResultButtonTest,
                         ::testing::Values(ResultButton{"Restart", +[](NewGamePlayUI& u) { u.Restart(); }, "Gameplay"},
                                           ResultButton{"Home", +[](NewGamePlayUI& u) { u.Home(); }, "MainMenu"},
                                           ResultButton{"Next", +[](NewGamePlayUI& u) { u.Next(); }, "LevelSelection"}),
                         CaseNamer{});

TEST_F(LevelResultTest, theCompletePanelLeavesTimeRunning) {
  ui->LevelCompleteUI();
  EXPECT_TRUE(ui->LevelCompletePanel->active_self());
  EXPECT_FALSE(ui->LevelFailedPanel->active_self());
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 1.0);
}

TEST_F(LevelResultTest, aTruckOnItsSideForThreeSecondsFailsTheLevelOnce) {
  tip(90.0F);
  // 2.9 s and then 0.2 s more bracket the three-second limit: nothing at 2.9, failed by 3.1.
  seconds(2.9);
  EXPECT_FALSE(ui->LevelFailedPanel->active_self());
  seconds(0.2);
  EXPECT_TRUE(ui->LevelFailedPanel->active_self());
  EXPECT_DOUBLE_EQ(runtime.time_scale(), 0.0);
  ui->LevelFailedPanel->set_active(false);
  // The failure stopped time, so it has to run again for the next four seconds to be a real chance
  // to fail twice.
  runtime.set_time_scale(1.0);
  seconds(4.0);
  EXPECT_FALSE(ui->LevelFailedPanel->active_self());  // failed once
}

TEST_F(LevelResultTest, aLeanRightingItselfOrAFrozenTruckFailsNothing) {
  tip(40.0F);  // a hard lean, still on its wheels
  seconds(4.0);
  EXPECT_FALSE(ui->LevelFailedPanel->active_self());
  tip(180.0F);
  seconds(2.0);
  tip(0.0F);  // righted before the three seconds were up
  seconds(2.0);
  // Tipped for 2 s twice makes 4 s in total, over the limit, so the level survives only if being
  // righted restarts the count.
  tip(180.0F);
  seconds(2.0);
  EXPECT_FALSE(ui->LevelFailedPanel->active_self());
  EXPECT_LT(watch->tipped_for(), 2.5F);
  // The truck is still upside down with about 2 s counted; four more would pass the limit if a
  // kinematic body were counted.
  truck->get_component<RigidBody>()->set_kinematic(true);  // the cut-scene holds it
  seconds(4.0);
  EXPECT_FALSE(ui->LevelFailedPanel->active_self());
}

}  // namespace
}  // namespace tr::test
