/*
 * Pins down the conventions that rotations and object poses follow: angles in degrees, the
 * direction of a positive yaw, and what a parent's pose does to its child. The first test uses the
 * conversion functions alone; the others build objects in the active scene of a fresh runtime.
 */
#include <gtest/gtest.h>

#include "Probe.h"

namespace tr::test {
namespace {

TEST(MathTest, eulerAnglesRoundTripInDegrees) {
  // 270 and 350 must come back as such, not as the equal turns -90 and -10, so these rows also pin
  // the range of the returned angles.
  const Vec3 cases[] = {{0, 0, 0}, {0, 90, 0}, {30, 45, 10}, {0, 270, 0}, {350, 10, 5}};
  for (const Vec3& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
    const Vec3 back = euler_degrees_from_quat(quat_from_euler_degrees(c));
    EXPECT_NEAR(back.x, c.x, 1e-3);
    EXPECT_NEAR(back.y, c.y, 1e-3);
    EXPECT_NEAR(back.z, c.z, 1e-3);
  }
}

TEST(MathTest, yawNinetyTurnsForwardOntoPositiveX) {
  RuntimeFixture f;
  SceneObject& o = f.runtime.active_scene()->create_object("O");
  o.set_euler_angles({0, 90, 0});
  EXPECT_NEAR(o.forward().x, 1.0F, 1e-5);
  EXPECT_NEAR(o.right().z, -1.0F, 1e-5);
  EXPECT_NEAR(o.up().y, 1.0F, 1e-5);
}

TEST(MathTest, childWorldPoseFollowsParentAndSurvivesReparenting) {
  RuntimeFixture f;
  SceneObject& parent = f.runtime.active_scene()->create_object("P");
  parent.set_position({10, 0, 0});
  parent.set_euler_angles({0, 90, 0});
  SceneObject& child = parent.add_child("C");
  child.set_local_position({0, 0, 2});
  // The parent's yaw turns the local offset (0, 0, 2) into (2, 0, 0), so the world x is 10 + 2 =
  // 12.
  EXPECT_NEAR(child.position().x, 12.0F, 1e-5);
  EXPECT_NEAR(child.position().z, 0.0F, 1e-5);
  // Detaching keeps the world pose, so the local values must be worked out anew.
  child.set_parent(nullptr);
  EXPECT_NEAR(child.position().x, 12.0F, 1e-5);
  EXPECT_NEAR(child.forward().x, 1.0F, 1e-5);
}

TEST(MathTest, lookAtPointsForwardAtTarget) {
  RuntimeFixture f;
  SceneObject& o = f.runtime.active_scene()->create_object("O");
  o.set_position({1, 2, 3});
  o.look_at({1, 2, 10});
  EXPECT_NEAR(o.forward().z, 1.0F, 1e-5);
  o.look_at({-5, 2, 3});
  EXPECT_NEAR(o.forward().x, -1.0F, 1e-5);
}

}  // namespace
}  // namespace tr::test
