/*
 * Drives vehicles through a speed camera and checks the payment, the flash, the HUD's displays and
 * the removal of the camera. The fixture builds the HUD, a dashboard label, a camera and two
 * vehicles by hand. A pass writes the label, teleports a vehicle into the camera's trigger for one
 * physics step and then parks it again. The speed therefore comes from the label's text and not
 * from motion, and results are read from the store, the camera and the HUD's objects.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gameplay/GameplayUIManager.h"
#include "missions/SpeedCamFailed.h"
#include "missions/SpeedCameraTrigger.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/Dashboard.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PhysicsTestRuntime.h"

namespace tr::test {
namespace {

// A street along +Z with a camera across it at the origin (required 80 km/h, reward
// 500), the HUD's flash and displays, a dashboard label the test writes as the vehicle
// kit would, the player's truck and a traffic car parked down the street.
class SpeedCameraTest : public ::testing::Test, public PhysicsTestRuntime {
 protected:
  SpeedCameraTest() {
    ground(400.0F, 400.0F);
    SceneObject& hud_object = object("HUD");
    auto h = std::make_shared<GameplayUIManager>();
    // Panels start hidden, so finding one active later means that something in the test showed it.
    auto panel = [&](const char* name) {
      SceneObject& o = hud_object.add_child(name);
      o.set_active(false);
      return &o;
    };
    h->flashScreen = panel("FlashScreen");
    h->SpeedCamFailedAnim = panel("SpeedCamFailedAnim");
    h->SpeedCamSuccessPanel = panel("SpeedCamSuccessPanel");
    h->DrivingControls = &hud_object.add_child("DrivingControls");
    h->flashAudio = &hud_object.add_child("FlashAudio").add_component<AudioSource>();
    h->SpeedCamRewardText = &hud_object.add_child("Reward").add_component<Text>();
    h->SpeedCamCurrentSpeedText = &hud_object.add_child("Current").add_component<Text>();
    h->SpeedCamRequiredSpeedText = &hud_object.add_child("Required").add_component<Text>();
    h->CashText = &hud_object.add_child("Cash").add_component<Text>();
    hud = h.get();
    // The HUD is attached after its fields are filled, so nothing that runs from here on finds a
    // display unset. The raw pointer stays usable because the object is handed the shared one.
    hud_object.attach(h);
    // The kit's dashboard, switched off so that only the test writes its label.
    SceneObject& dash = object("Dashboard");
    label = &dash.add_component<Text>();
    dash.add_component<Dashboard>().set_enabled(false);
    camera = &camera_at(Vec3(0.0F), 80, 500);
    truck = &vehicle("Truck", "Player", kParked);
    traffic = &vehicle("Car", "Traffic", kParked + Vec3(8.0F, 0.0F, 0.0F));
    steps(2);
  }
  // The instances are static and would otherwise still refer to this test's objects when the next
  // test starts.
  ~SpeedCameraTest() override {
    GameplayUIManager::instance = nullptr;
    Dashboard::instance = nullptr;
  }

  // Well outside the trigger: the camera's box ends at z = -2, while the truck, 8 long, reaches
  // from -154 to -146.
  static constexpr Vec3 kParked{0.0F, 0.6F, -150.0F};

  SpeedCameraTrigger& camera_at(const Vec3& at, std::int32_t required, std::int32_t reward) {
    SceneObject& c = object("Camera", at);
    auto& box = c.add_component<BoxCollider>();
    box.is_trigger = true;
    // A centre at 3 and a height of 6 make the box stand on the ground and reach up to 6, so a
    // vehicle at 0.6 is inside it.
    box.center = Vec3(0.0F, 3.0F, 0.0F);
    box.size = Vec3(11.0F, 6.0F, 4.0F);
    auto& trigger = c.add_component<SpeedCameraTrigger>();
    trigger.Parent = &c;
    trigger.MaxSpeed = required;
    trigger.reward = reward;
    return trigger;
  }
  SceneObject& vehicle(const std::string& name, const std::string& tag, const Vec3& at) {
    SceneObject& v = object(name, at);
    // The tag is what tells the player's truck from traffic; the two bodies are otherwise built
    // alike.
    v.set_tag(tag);
    v.add_component<RigidBody>().mass = 5000.0F;
    v.add_component<BoxCollider>().size = Vec3(2.5F, 1.0F, 8.0F);
    return v;
  }
  // A pass through the camera with the dashboard showing `shown`, then back to the
  // kerb; the HUD's displays are hidden again first so each pass shows its own.
  void pass(SceneObject& v, const std::string& shown, const SpeedCameraTrigger& through) {
    // Only the flash and the failure display are reset here. The success panel keeps its state, as
    // the timing test needs.
    for (const auto* shown_object : {&hud->flashScreen, &hud->SpeedCamFailedAnim}) {
      (*shown_object)->set_active(false);
    }
    // The label has to be written before the move, since the camera reads it during the step in
    // which the vehicle enters.
    label->text = shown;
    move(v, through.object().position() + Vec3(0.0F, 0.6F, 0.0F));
    // Traffic returns to its own place 8 to the side, which keeps the two vehicles, each 2.5 wide,
    // apart.
    move(v, kParked + (v.tag() == "Player" ? Vec3(0.0F) : Vec3(8.0F, 0.0F, 0.0F)));
  }
  // The velocity is cleared so that nothing carries over from one place to the next. The single
  // step is what lets the physics notice the new position, so two moves without it would skip the
  // trigger.
  void move(SceneObject& v, const Vec3& to) {
    RigidBody* body = v.get_component<RigidBody>();
    body->teleport(to, Quat(1.0F, 0.0F, 0.0F, 0.0F));
    body->set_velocity(Vec3(0.0F));
    steps(1);
  }
  [[nodiscard]] std::int32_t cash() const { return store.get_int("TotalCash"); }

  GameplayUIManager* hud = nullptr;
  Text* label = nullptr;
  SpeedCameraTrigger* camera = nullptr;
  SceneObject* truck = nullptr;
  SceneObject* traffic = nullptr;
};

// One pass of the player's truck: what the dashboard shows, and what follows.
struct PassCase {
  const char* name;
  std::int32_t required;
  const char* shown;
  std::int32_t paid;      // into TotalCash
  bool flash;             // the flash overlay shown
  bool failure;           // the failure display shown
  std::int32_t measured;  // the camera's `speed` after the pass
};
TR_PRINT_CASE_BY_NAME(PassCase)

class SpeedCameraPassTest : public SpeedCameraTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(SpeedCameraPassTest, paysFlashesOrShowsTheFailureByTheDashboardSpeed) {
  const PassCase& c = GetParam();
  // Despite its name this is the speed to reach: with 80 set, a reading of 80 pays and 79 does
  // not.
  camera->MaxSpeed = c.required;
  // A balance other than zero shows that the reward is added and does not replace it: 1000 + 500 =
  // 1500.
  store.set_int("TotalCash", 1000);
  pass(*truck, c.shown, *camera);
  EXPECT_EQ(cash(), 1000 + c.paid);
  EXPECT_EQ(camera->speed, c.measured);
  EXPECT_EQ(hud->flashScreen->active_self(), c.flash);
  EXPECT_EQ(hud->SpeedCamFailedAnim->active_self(), c.failure);
  // A pass that pays is also the one that shows the success panel and removes the camera, so one
  // flag covers all three.
  const bool success = c.paid > 0;
  EXPECT_EQ(hud->SpeedCamSuccessPanel->active_self(), success);
  EXPECT_EQ(camera->object().active_self(), !success) << "a paying pass removes the camera";
  if (success) {
    EXPECT_EQ(hud->SpeedCamRewardText->text, "+500");
    EXPECT_EQ(hud->CashText->text, std::to_string(1500)) << "the HUD's counters are refreshed";
  }
  if (c.failure) {
    EXPECT_EQ(hud->SpeedCamCurrentSpeedText->text, std::to_string(c.measured) + " KM/h");
    EXPECT_EQ(hud->SpeedCamRequiredSpeedText->text, std::to_string(c.required) + " KM/h");
  }
}

// The values sit on both sides of two limits. Below the required speed, 40 still flashes and shows
// the failure, while 39 does nothing. The camera set to 30 pays at 30, so the limit of 40 applies
// to failures and not to payment. A reading of 85.5 counts as 0, or it would pay at a required
// speed of 20.
INSTANTIATE_TEST_SUITE_P(Passes, SpeedCameraPassTest,
                         ::testing::Values(PassCase{"atTheRequiredSpeed", 80, "80", 500, true, false, 80},
                                           PassCase{"aboveIt", 80, "131", 500, true, false, 131},
                                           PassCase{"oneBelow", 80, "79", 0, true, true, 79},
                                           PassCase{"atTheLeastMeasuredSpeed", 80, "40", 0, true, true, 40},
                                           PassCase{"belowForty", 80, "39", 0, false, false, 39},
                                           PassCase{"aLowCameraPassedAtItsSpeed", 30, "30", 500, true, false, 30},
                                           PassCase{"aLowCameraPassedBelowIt", 30, "29", 0, false, false, 29},
                                           // The dashboard holds no whole number (a scene change): 0 km/h.
                                           PassCase{"anEmptyDashboard", 80, "", 0, false, false, 0},
                                           PassCase{"aDashboardOfNoWholeNumber", 20, "85.5", 0, false, false, 0}),
                         [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

TEST_F(SpeedCameraTest, aFailedPassLeavesTheCameraArmedAndAFastOnePaysOnceThenItIsGone) {
  pass(*truck, "79", *camera);
  EXPECT_EQ(cash(), 0);
  EXPECT_TRUE(camera->object().active_self());
  pass(*truck, "95", *camera);
  EXPECT_EQ(cash(), 500);
  EXPECT_FALSE(camera->object().active_self());
  pass(*truck, "120", *camera);
  EXPECT_EQ(cash(), 500) << "the camera is gone for the rest of the visit";
  // The flash was hidden at the beginning of this pass, so it would be active now if the removed
  // camera had still reacted.
  EXPECT_FALSE(hud->flashScreen->active_self());
}

TEST_F(SpeedCameraTest, theSuccessDisplayShowsForTwoAndAHalfSecondsWithTheControlsHidden) {
  pass(*truck, "80", *camera);
  EXPECT_TRUE(hud->SpeedCamSuccessPanel->active_self());
  EXPECT_FALSE(hud->DrivingControls->active_self());
  // The two waits lie on either side of 2.5 seconds: the panel is still up after 2.4 and gone
  // after 2.6.
  seconds(2.4);
  EXPECT_TRUE(hud->SpeedCamSuccessPanel->active_self());
  seconds(0.2);
  EXPECT_FALSE(hud->SpeedCamSuccessPanel->active_self());
  EXPECT_TRUE(hud->DrivingControls->active_self());
}

TEST_F(SpeedCameraTest, trafficDrivingThroughChangesNothing) {
  pass(*traffic, "120", *camera);
  EXPECT_EQ(cash(), 0);
  // The speed stays at its initial 0, so a traffic car is not even measured, although the label
  // shows 120.
  EXPECT_EQ(camera->speed, 0);
  EXPECT_FALSE(hud->flashScreen->active_self());
  EXPECT_TRUE(camera->object().active_self());
}

TEST_F(SpeedCameraTest, theFailureDisplaysHooksHideItsWarningThenTheWholeDisplay) {
  SceneObject& display = *hud->SpeedCamFailedAnim;
  // The display starts hidden in the fixture and is shown here, so that the checks can see each
  // hook hide its own part.
  display.set_active(true);
  SceneObject& warning = display.add_child("Warning");
  auto& hooks = display.add_component<SpeedCamFailed>();
  hooks.SpeedCamWarning = &warning;
  hooks.DisableSpeedCamWarning();
  EXPECT_FALSE(warning.active_self());
  EXPECT_TRUE(display.active_self());
  hooks.DisableAllSpeedCamAnimation();
  EXPECT_FALSE(display.active_self());
}

}  // namespace
}  // namespace tr::test
