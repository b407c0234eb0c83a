/*
 * Exercises a camera that orbits a target by pointer drag, wheel, right stick and its own
 * automatic turning. Each test writes the input, runs physics steps, and then reads the orbit's
 * public state or the camera's place. The first test of angles needs no scene, as it calls the
 * clamping function directly.
 */
#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PhysicsTestRuntime.h"
#include "world/DragMouseOrbitAutomated.h"

namespace tr::test {
namespace {

constexpr int kWallLayer = 5;

// A camera orbiting a point 1 m above the origin, its default settings; the pointer and
// the wheel are written straight into the runtime's input before each step.
class DragMouseOrbitTest : public ::testing::Test, public PhysicsTestRuntime {
 protected:
  DragMouseOrbitTest() {
    ui = std::make_shared<UiSystem>();
    runtime.add_system(ui);
    focus = &object("Focus", Vec3(0.0F, 1.0F, 0.0F));
    camera = &object("Camera", Vec3(0.0F, 2.0F, -7.0F));
    camera->set_euler_angles(Vec3(10.0F, 0.0F, 0.0F));
    orbit = &camera->add_component<DragMouseOrbitAutomated>();
    orbit->target = focus;
    // One step passes with the default settings before a test changes any of them.
    steps(1);
  }
  // One physics step with the button and axes as given.
  void step(Input::PointerButton button, float dx = 0.0F, float dy = 0.0F, float wheel = 0.0F) {
    // Button and mouse axes are written together, so an axis left at its default of zero clears
    // what an earlier call wrote.
    runtime.input().set_pointer_button(button);
    runtime.input().set_axis("Mouse X", dx);
    runtime.input().set_axis("Mouse Y", dy);
    runtime.input().set_axis("Mouse ScrollWheel", wheel);
    steps(1);
  }
  // The first step carries the press, the middle ones hold the button and move the pointer, and
  // the last carries the release with no movement.
  void drag(float dx, float dy, int held_steps) {
    step({true, true, false});
    for (int i = 0; i < held_steps; ++i) {
      step({true, false, false}, dx, dy);
    }
    step({false, false, true});
  }

  std::shared_ptr<UiSystem> ui;
  SceneObject* focus = nullptr;
  SceneObject* camera = nullptr;
  DragMouseOrbitAutomated* orbit = nullptr;
};

// An angle and what clamping it between 1 and 20 degrees gives.
struct ClampCase {
  const char* name;
  float angle;
  float clamped;
};
TR_PRINT_CASE_BY_NAME(ClampCase)

class DragMouseOrbitClampAngleTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(DragMouseOrbitClampAngleTest, bringsTheAngleIntoATurnOnceThenClamps) {
  const ClampCase& c = GetParam();
  EXPECT_FLOAT_EQ(DragMouseOrbitAutomated::ClampAngle(c.angle, 1.0F, 20.0F), c.clamped);
}

// One turn at most is added or taken away: -365 becomes -5 and clamps to 1, and 370 becomes 10.
// 725 becomes 365 and clamps to 20; taking away both turns would have given 5, which is inside the
// limits.
INSTANTIATE_TEST_SUITE_P(Angles, DragMouseOrbitClampAngleTest,
                         ::testing::Values(ClampCase{"inside", 10.0F, 10.0F}, ClampCase{"below", -5.0F, 1.0F},
                                           ClampCase{"above", 45.0F, 20.0F},
                                           ClampCase{"a turn and more below", -365.0F, 1.0F},
                                           ClampCase{"a turn and more inside", 370.0F, 10.0F},
                                           ClampCase{"two turns and more above", 725.0F, 20.0F}),
                         CaseNamer{});

TEST_F(DragMouseOrbitTest, withoutATargetNothingMovesAndNoInputIsRead) {
  orbit->target = nullptr;
  const Vec3 before = camera->position();
  // Compared with its earlier value, so the test does not assume that the speed starts at zero.
  const float speed = orbit->velocityX;
  drag(30.0F, 10.0F, 20);
  step({}, 0.0F, 0.0F, 3.0F);
  EXPECT_EQ(camera->position(), before);
  EXPECT_FALSE(orbit->dragging);
  EXPECT_FLOAT_EQ(orbit->velocityX, speed);
}

TEST_F(DragMouseOrbitTest, theCameraCirclesTheTargetAtItsDistanceAndTheElevationStaysInItsLimits) {
  // Long drags both ways push the elevation against either limit.
  for (const float dy : {-40.0F, 40.0F}) {
    SCOPED_TRACE(dy);
    drag(0.0F, dy, 60);
    // Steps after the release, so that speed left over from the drag also has to respect the
    // limits.
    steps(30);
    EXPECT_GE(orbit->rotationXAxis, orbit->yMinLimit);
    EXPECT_LE(orbit->rotationXAxis, orbit->yMaxLimit);
    EXPECT_NEAR(glm::distance(camera->position(), focus->position()), orbit->distance, 1e-3F);
    // A dot product above 0.9999 means the camera looks at the target to within about 0.8 degrees.
    EXPECT_GT(glm::dot(camera->forward(), glm::normalize(focus->position() - camera->position())), 0.9999F);
  }
}

TEST_F(DragMouseOrbitTest, afterADragToTheLeftTheAutomaticTurningGoesOnToTheLeft) {
  drag(-20.0F, 0.0F, 10);
  EXPECT_FALSE(orbit->ClockwiseRotation);
  steps(200);  // the drag's speed is gone; the automatic turning is what moves it now
  const float yaw = orbit->rotationYAxis;
  steps(50);
  EXPECT_LT(orbit->rotationYAxis, yaw);
  // The other way as well, so the result cannot come merely from the direction the camera turns in
  // by default.
  drag(20.0F, 0.0F, 10);
  steps(200);
  const float again = orbit->rotationYAxis;
  steps(50);
  EXPECT_GT(orbit->rotationYAxis, again);
}

TEST_F(DragMouseOrbitTest, theWheelZoomsBetweenTheLimits) {
  // Twenty notches ask for 100 m, yet the distance has to stop exactly at its limit.
  for (int i = 0; i < 20; ++i) {
    step({}, 0.0F, 0.0F, 1.0F);  // in: distance - 5 a notch
  }
  EXPECT_FLOAT_EQ(orbit->distance, orbit->distanceMin);
  for (int i = 0; i < 20; ++i) {
    step({}, 0.0F, 0.0F, -1.0F);
  }
  EXPECT_FLOAT_EQ(orbit->distance, orbit->distanceMax);
}

TEST_F(DragMouseOrbitTest, aFramesWheelCountsOnceWhetherTheFrameHadAPhysicsStepOrNot) {
  // The sums below start from 7: a wheel of 0.2 at 5 m a notch is 1 m, giving 6 and then 5.
  ASSERT_FLOAT_EQ(orbit->distance, 7.0F);
  runtime.input().set_axis("Mouse ScrollWheel", 0.2F);
  runtime.advance(0.005);  // too short a frame for a physics step
  // Cleared before any physics step, so the zoom can come only from what the short frame took in.
  // The three steps that follow must neither lose it nor apply it again.
  runtime.input().set_axis("Mouse ScrollWheel", 0.0F);
  steps(3);
  EXPECT_FLOAT_EQ(orbit->distance, 6.0F);
  step({}, 0.0F, 0.0F, 0.2F);
  steps(3);
  EXPECT_FLOAT_EQ(orbit->distance, 5.0F);
}

TEST_F(DragMouseOrbitTest, aWallOnTheMaskPullsTheCameraInFrontOfItInTheSameStep) {
  // With the automatic turning off, the camera stays in line with the wall placed below.
  orbit->isAuomated = false;
  orbit->distance = 10.0F;
  steps(1);
  // Halfway between target and camera, about 5 m from each, and turned with the camera so that its
  // broad side blocks the view.
  SceneObject& wall = object("Wall", focus->position() + (camera->position() - focus->position()) * 0.5F);
  wall.set_layer(kWallLayer);
  wall.set_rotation(camera->rotation());
  wall.add_component<BoxCollider>().size = Vec3(6.0F, 6.0F, 0.4F);
  // The mask has one bit for each layer.
  orbit->Layermask = 1 << kWallLayer;
  steps(1);  // the wall joins the world
  step({});
  const float wall_distance = glm::distance(wall.position(), focus->position());
  EXPECT_LT(glm::distance(camera->position(), focus->position()), wall_distance);
  // A wall on another layer is seen through.
  orbit->Layermask = 1 << (kWallLayer + 1);
  // Set afresh, so the check does not depend on what the step against the wall left in it.
  orbit->distance = 10.0F;
  step({});
  EXPECT_NEAR(glm::distance(camera->position(), focus->position()), 10.0F, 1e-3F);
}

TEST_F(DragMouseOrbitTest, noDragStartsWhileTheUiHasASelection) {
  SceneObject& button = object("Button");
  ui->set_selected(&button);
  step({true, true, false});
  EXPECT_FALSE(orbit->dragging);
  ui->set_selected(nullptr);
  // The same press as before: with the selection gone it starts a drag, so the selection was what
  // held it back.
  step({true, true, false});
  EXPECT_TRUE(orbit->dragging);
  step({true, false, false}, 10.0F, 0.0F);
  EXPECT_GT(orbit->velocityX, 0.0F);
}

TEST_F(DragMouseOrbitTest, theRightStickSwingsTheCameraWhileTheUiHasASelectionAndHoldsTheAutomaticTurning) {
  SceneObject& button = object("Button");
  ui->set_selected(&button);  // the pad moves the UI's selection; the stick still looks round
  // No pointer button is pressed in this test, so the swing comes from the stick.
  runtime.input().set_axis("Look X", -1.0F);
  runtime.input().set_axis("Look Y", 1.0F);
  const float yaw = orbit->rotationYAxis;
  steps(60);
  EXPECT_LT(orbit->rotationYAxis, yaw - 10.0F);
  EXPECT_FALSE(orbit->ClockwiseRotation);
  EXPECT_FLOAT_EQ(orbit->rotationXAxis, orbit->yMinLimit);  // pushed up: the camera drops to its lowest
  runtime.input().set_axis("Look X", 0.0F);
  runtime.input().set_axis("Look Y", 0.0F);
  steps(200);  // let go: the automatic turning goes on the way the stick last swung it
  const float after = orbit->rotationYAxis;
  steps(50);
  EXPECT_LT(orbit->rotationYAxis, after);
}

}  // namespace
}  // namespace tr::test
