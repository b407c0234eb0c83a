/*
 * Drops copies of a three-part ragdoll template into a physics world and steps time by hand to
 * check how they are thrown, how many may live at once and when they vanish. The fixture builds
 * ground, camera and template afresh for each test, which then spawns copies and advances the
 * world before looking at them. The live count is static, so the exact counts expected here hold
 * only if no ragdoll is left over from an earlier test in the same process.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/Joint.h"
#include "platform/render/Camera.h"
#include "platform/traffic/Ragdoll.h"
#include "tests/support/PhysicsTestRuntime.h"

namespace tr::test {
namespace {

// Flat ground, a camera 20 m south looking north at the origin, and a ragdoll template
// of a pelvis, a torso on a cone joint and a leg on a hinge.
class RagdollTest : public ::testing::Test, public PhysicsTestRuntime {
 protected:
  RagdollTest() {
    ground(400.0F, 400.0F);
    SceneObject& eye = object("Camera", Vec3(0.0F, 2.0F, -20.0F));
    camera = &eye.add_component<Camera>();
    body = std::make_shared<SceneObject>("Ragdoll");
    body->add_component<Ragdoll>();
    auto part = [&](const char* name, const Vec3& at, const Vec3& size) -> SceneObject& {
      SceneObject& p = body->add_child(name);
      p.set_local_position(at);
      p.add_component<RigidBody>().mass = 10.0F;
      p.add_component<BoxCollider>().size = size;
      return p;
    };
    SceneObject& pelvis = part("Pelvis", Vec3(0.0F, 1.0F, 0.0F), Vec3(0.36F, 0.22F, 0.22F));
    SceneObject& torso = part("Torso", Vec3(0.0F, 1.36F, 0.0F), Vec3(0.44F, 0.5F, 0.24F));
    SceneObject& leg = part("Leg", Vec3(0.1F, 0.55F, 0.0F), Vec3(0.16F, 0.7F, 0.16F));
    auto& waist = torso.add_component<Joint>();
    waist.connected_body = pelvis.get_component<RigidBody>();
    // Half the torso's 0.5 height down, so the joint starts at 1.36 - 0.25 = 1.11, the pelvis's
    // top face at 1.0 + 0.11.
    waist.anchor = Vec3(0.0F, -0.25F, 0.0F);
    auto& hip = leg.add_component<Joint>();
    hip.connected_body = pelvis.get_component<RigidBody>();
    // The leg's top starts at 0.55 + 0.35 = 0.9, which is 0.1 below the pelvis's centre and 0.1 to
    // its side.
    hip.anchor = Vec3(0.0F, 0.35F, 0.0F);
    hip.axis = Vec3(1.0F, 0.0F, 0.0F);
    hip.hinge = true;
    hip.low_limit = -100.0F;
    hip.high_limit = 30.0F;
    runtime.active_scene()->add_template(body);
  }

  SceneObject& spawn(const Vec3& at) { return runtime.copy_template(*body, at, Quat(1.0F, 0.0F, 0.0F, 0.0F)); }
  [[nodiscard]] static float gap(const SceneObject& ragdoll, const char* part, const Vec3& anchor, const char* to,
                                 const Vec3& other) {
    const SceneObject& a = *ragdoll.find_child(part);
    const SceneObject& b = *ragdoll.find_child(to);
    // Both anchors are local to their parts; the w of 1 makes the matrix apply its translation as
    // well as its rotation.
    const Vec3 pa = Vec3(a.world_matrix() * glm::vec4(anchor, 1.0F));
    const Vec3 pb = Vec3(b.world_matrix() * glm::vec4(other, 1.0F));
    return glm::distance(pa, pb);
  }

  std::shared_ptr<SceneObject> body;
  Camera* camera = nullptr;
};

TEST_F(RagdollTest, itIsThrownUpAndTumblesDownToRestWithItsPartsHeldTogether) {
  SceneObject& ragdoll = spawn(Vec3(0.0F));
  steps(1);
  EXPECT_EQ(Ragdoll::live_count(), 1U);
  float highest = 0.0F;
  for (int i = 0; i < 250; ++i) {
    steps(1);
    highest = std::max(highest, ragdoll.find_child("Torso")->position().y);
    // The torso's foot stays on the pelvis's middle, the leg's top on the pelvis's side.
    EXPECT_LT(gap(ragdoll, "Torso", Vec3(0.0F, -0.25F, 0.0F), "Pelvis", Vec3(0.0F, 0.11F, 0.0F)), 0.08F);
    EXPECT_LT(gap(ragdoll, "Leg", Vec3(0.0F, 0.35F, 0.0F), "Pelvis", Vec3(0.1F, -0.1F, 0.0F)), 0.08F);
  }
  // The torso starts at 1.36, so standing still or falling over cannot pass this.
  EXPECT_GT(highest, 1.5F) << "thrown up";
  for (const char* part : {"Pelvis", "Torso", "Leg"}) {
    const SceneObject& p = *ragdoll.find_child(part);
    EXPECT_LT(p.position().y, 0.5F) << part << " lies on the ground";
    EXPECT_LT(glm::length(p.get_component<RigidBody>()->velocity()), 0.3F) << part << " is at rest";
  }
}

TEST_F(RagdollTest, atMostEightAreInTheWorldAndANewOneTakesTheOldestsPlace) {
  // Held as Ref because the world destroys some of these objects during the test, and get() then
  // has to give null.
  std::vector<Ref<SceneObject>> spawned;
  for (int n = 0; n < 10; ++n) {
    spawned.emplace_back(&spawn(Vec3(static_cast<float>(n) * 3.0F - 15.0F, 0.0F, 0.0F)));
    steps(1);
  }
  EXPECT_EQ(Ragdoll::live_count(), Ragdoll::kMaxLive);
  // Ten spawned less the limit of eight leaves the first two gone; these indices have to change
  // along with kMaxLive.
  EXPECT_EQ(spawned[0].get(), nullptr);
  EXPECT_EQ(spawned[1].get(), nullptr);
  for (std::size_t n = 2; n < spawned.size(); ++n) {
    EXPECT_NE(spawned[n].get(), nullptr) << n;
  }
}

TEST_F(RagdollTest, inSightItGoesAfterTenSecondsOutOfSightAfterThree) {
  Ref<SceneObject> seen(&spawn(Vec3(0.0F)));
  // The camera stands at z = -20 looking north, so this one is 20 m behind it and the next 220 m
  // in front.
  Ref<SceneObject> behind(&spawn(Vec3(0.0F, 0.0F, -40.0F)));
  Ref<SceneObject> far(&spawn(Vec3(0.0F, 0.0F, 200.0F)));
  // The waits add up: 2.9 and 3.1 s bracket the three-second limit, then 9.9 and 10.1 s the
  // ten-second one.
  seconds(2.9);
  EXPECT_NE(behind.get(), nullptr);
  EXPECT_NE(far.get(), nullptr);
  seconds(0.2);
  EXPECT_EQ(behind.get(), nullptr) << "behind the camera";
  EXPECT_EQ(far.get(), nullptr) << "beyond its sight";
  seconds(6.8);
  EXPECT_NE(seen.get(), nullptr);
  seconds(0.2);
  EXPECT_EQ(seen.get(), nullptr);
  EXPECT_EQ(Ragdoll::live_count(), 0U);
}

}  // namespace
}  // namespace tr::test
