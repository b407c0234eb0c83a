/*
 * Checks that copying a template yields a separate, live tree: values are carried over, references
 * to the template's own parts lead to the matching parts of the copy, and references to other
 * objects stay as they were. The templates are built in code as shared objects outside the scene,
 * then handed to copy_template on a runtime that knows the Probe type.
 */
#include <gtest/gtest.h>

#include "Probe.h"

namespace tr::test {
namespace {

TEST(TemplateCopyTest, copyIsDeepWithFieldsAndInsideReferencesRemapped) {
  RuntimeFixture f;
  // A template (never live) whose references point inside it and outside it.
  auto prototype = std::make_shared<SceneObject>("Truck");
  prototype->set_tag("Player");
  auto& root_probe = prototype->add_component<Probe>();
  SceneObject& wheel = prototype->add_child("Wheel");
  auto& wheel_probe = wheel.add_component<Probe>();
  SceneObject& outside = f.runtime.active_scene()->create_object("Outside");
  root_probe.label = "root";
  root_probe.count = 7;
  root_probe.speed = 2.5F;
  // Covers an object inside, a component inside, a list mixing inside and outside, and a child's
  // reference leading out.
  root_probe.target = &wheel;
  root_probe.peer = &wheel_probe;
  root_probe.list = {&wheel, &outside};
  wheel_probe.target = &outside;

  SceneObject& copy = f.runtime.copy_template(*prototype, {1, 2, 3}, quat_from_euler_degrees({0, 90, 0}));
  auto* copy_probe = copy.get_component<Probe>();
  SceneObject* copy_wheel = copy.find_child("Wheel");
  ASSERT_NE(copy_probe, nullptr);
  ASSERT_NE(copy_wheel, nullptr);
  EXPECT_NE(copy_probe, &root_probe);
  EXPECT_EQ(copy.tag(), "Player");
  EXPECT_EQ(copy_probe->label, "root");
  EXPECT_EQ(copy_probe->count, 7);
  EXPECT_FLOAT_EQ(copy_probe->speed, 2.5F);
  EXPECT_EQ(copy_probe->target.get(), copy_wheel);
  EXPECT_EQ(copy_probe->peer.get(), copy_wheel->get_component<Probe>());
  ASSERT_EQ(copy_probe->list.size(), 2U);
  EXPECT_EQ(copy_probe->list[0].get(), copy_wheel);
  EXPECT_EQ(copy_probe->list[1].get(), &outside);
  EXPECT_EQ(copy_wheel->get_component<Probe>()->target.get(), &outside);
  // Placed at the given pose; the template itself untouched and never created.
  EXPECT_NEAR(copy.position().y, 2.0F, 1e-6);
  // The 90 degree yaw turns forward from +Z to +X.
  EXPECT_NEAR(copy.forward().x, 1.0F, 1e-5);
  // Redirecting the copy's references must not rewrite the template's own.
  EXPECT_EQ(root_probe.target.get(), &wheel);
  EXPECT_FALSE(root_probe.created());
  EXPECT_TRUE(copy_probe->created());
}

TEST(TemplateCopyTest, copiesAreIndependent) {
  RuntimeFixture f;
  auto prototype = std::make_shared<SceneObject>("Car");
  prototype->add_component<Probe>().count = 1;
  SceneObject& a = f.runtime.copy_template(*prototype, {}, Quat(1, 0, 0, 0));
  SceneObject& b = f.runtime.copy_template(*prototype, {}, Quat(1, 0, 0, 0));
  // Raising one copy from 1 to 5 must leave the other copy and the prototype at 1.
  a.get_component<Probe>()->count = 5;
  EXPECT_EQ(b.get_component<Probe>()->count, 1);
  EXPECT_EQ(prototype->get_component<Probe>()->count, 1);
}

}  // namespace
}  // namespace tr::test
