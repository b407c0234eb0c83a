#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/physics/PhysicsWorld.h"
#include "tests/support/NamedCases.h"

namespace tr {
namespace {

// A kinematic block held 5 m up and a box hanging from its underside by one joint,
// the box's top at the anchor: a limb from a shoulder.
class JointTest : public ::testing::Test {
 protected:
  JointTest() {
    BodyDesc holder;
    holder.type = BodyType::Kinematic;
    holder.position = {0.0, 5.0, 0.0};
    top = world.create_body(holder);
    (void)world.add_collider(top, box(glm::vec3(0.3F)));
    limb = hanging_box();
  }

  static ColliderDesc box(const glm::vec3& half) {
    ColliderDesc c;
    c.shape = BoxShape{half};
    return c;
  }
  BodyId hanging_box() {
    BodyDesc d;
    d.mass = 3.0;
    d.position = {0.0, 4.0, 0.0};
    d.sleep_allowed = false;
    const BodyId id = world.create_body(d);
    (void)world.add_collider(id, box(glm::vec3(0.1F, 0.4F, 0.1F)));
    return id;
  }
  JointId join(JointKind kind, float a, float b) {
    JointDesc j;
    j.a = top;
    j.b = limb;
    j.kind = kind;
    j.anchor = {0.0, 4.5, 0.0};
    j.axis = kind == JointKind::Cone ? glm::vec3(0.0F, -1.0F, 0.0F) : glm::vec3(1.0F, 0.0F, 0.0F);
    if (kind == JointKind::Cone) {
      j.swing_limit = a;
      j.twist_limit = b;
    } else {
      j.low_limit = a;
      j.high_limit = b;
    }
    return world.create_joint(j);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) {
      world.step(0.02);
    }
  }
  // Where the limb's top is, and how far its length leans off straight down (degrees).
  [[nodiscard]] glm::dvec3 limb_top() const {
    const Pose p = world.pose(limb);
    return p.position + glm::dvec3(p.rotation * glm::vec3(0.0F, 0.5F, 0.0F));
  }
  [[nodiscard]] float lean() const {
    const glm::vec3 down = world.pose(limb).rotation * glm::vec3(0.0F, -1.0F, 0.0F);
    return glm::degrees(std::acos(std::clamp(-down.y, -1.0F, 1.0F)));
  }

  PhysicsWorld world;
  BodyId top;
  BodyId limb;
};

// A steady side force three times the limb's weight would lean it some 72 degrees off
// the vertical; the limits hold it at their edge, with the limb on the anchor.
TEST_F(JointTest, aConeJointHoldsTheLimbAtTheAnchorAndWithinItsSwing) {
  ASSERT_TRUE(join(JointKind::Cone, glm::radians(30.0F), glm::radians(10.0F)).valid());
  const glm::vec3 wind(3.0F * 3.0F * 9.81F, 0.0F, 0.0F);
  for (int i = 0; i < 250; ++i) {
    world.add_force(limb, wind);
    steps(1);
    EXPECT_LT(glm::distance(limb_top(), glm::dvec3(0.0, 4.5, 0.0)), 0.05) << "step " << i;
  }
  EXPECT_NEAR(lean(), 30.0F, 4.0F);
}

TEST_F(JointTest, aHingeTurnsOnlyAboutItsAxisAndWithinItsLimits) {
  ASSERT_TRUE(join(JointKind::Hinge, 0.0F, glm::radians(45.0F)).valid());
  const struct {
    glm::vec3 direction;
    float lean;
  } winds[] = {
      {{1.0F, 0.0F, 0.0F}, 0.0F},   // across the hinge: refused
      {{0.0F, 0.0F, 1.0F}, 45.0F},  // the way it bends: up to its limit
      {{0.0F, 0.0F, -1.0F}, 0.0F},  // the other way: held straight
  };
  for (const auto& w : winds) {
    SCOPED_TRACE(w.direction.z);
    for (int i = 0; i < 250; ++i) {
      world.add_force(limb, w.direction * (3.0F * 3.0F * 9.81F));
      steps(1);
    }
    EXPECT_NEAR(lean(), w.lean, 4.0F);
    EXPECT_LT(glm::distance(limb_top(), glm::dvec3(0.0, 4.5, 0.0)), 0.05);
  }
}

TEST_F(JointTest, withoutAJointTheLimbFallsAway) {
  steps(50);
  EXPECT_LT(world.pose(limb).position.y, 1.0);
}

TEST_F(JointTest, destroyingEitherBodyTakesItsJointsAndStaleHandlesDoNothing) {
  const JointId joint = join(JointKind::Cone, 0.5F, 0.2F);
  ASSERT_TRUE(world.contains(joint));
  EXPECT_EQ(world.joint_count(), 1U);
  world.destroy_body(limb);
  EXPECT_FALSE(world.contains(joint));
  EXPECT_EQ(world.joint_count(), 0U);
  world.destroy_joint(joint);
  steps(2);
  limb = hanging_box();
  const JointId again = join(JointKind::Cone, 0.5F, 0.2F);
  world.destroy_joint(again);
  EXPECT_EQ(world.joint_count(), 0U);
  steps(50);
  EXPECT_LT(world.pose(limb).position.y, 1.0) << "the destroyed joint holds nothing";
}

TEST_F(JointTest, aChangeOfTheLimbsCollidersKeepsTheJointWhereItWasOnTheLimb) {
  ASSERT_TRUE(join(JointKind::Cone, 0.3F, 0.2F).valid());
  // A heavy foot low on the limb moves its centre of mass down.
  ColliderDesc foot = box(glm::vec3(0.2F));
  foot.position = {0.0, -0.45, 0.0};
  (void)world.add_collider(limb, foot);
  steps(60);
  EXPECT_LT(glm::distance(limb_top(), glm::dvec3(0.0, 4.5, 0.0)), 0.05);
}

struct BadJoint {
  const char* name;
  bool same_body;
  bool static_body;
  glm::vec3 axis;
};

TR_PRINT_CASE_BY_NAME(BadJoint)

class JointRefusalsTest : public JointTest, public ::testing::WithParamInterface<BadJoint> {};

TEST_P(JointRefusalsTest, areLoggedAndMakeNothing) {
  const BadJoint& c = GetParam();
  JointDesc j;
  j.a = top;
  j.b = c.same_body ? top : limb;
  if (c.static_body) {
    BodyDesc wall;
    wall.type = BodyType::Static;
    j.b = world.create_body(wall);
  }
  j.axis = c.axis;
  EXPECT_FALSE(world.create_joint(j).valid());
  EXPECT_EQ(world.joint_count(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Refusals, JointRefusalsTest,
                         ::testing::Values(BadJoint{"aBodyToItself", true, false, {0, 1, 0}},
                                           BadJoint{"aStaticBody", false, true, {0, 1, 0}},
                                           BadJoint{"aZeroAxis", false, false, {0, 0, 0}},
                                           BadJoint{"aNonFiniteAxis", false, false, {std::nanf(""), 1, 0}}),
                         [](const ::testing::TestParamInfo<BadJoint>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tr
