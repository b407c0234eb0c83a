#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {

// A test runtime with the physics service. steps(n) advances n frames of exactly one
// fixed physics step each, so tests can count steps.
struct PhysicsTestRuntime : TestRuntime {
  explicit PhysicsTestRuntime(std::filesystem::path content = "content")
      : TestRuntime(std::move(content)), physics(std::make_shared<PhysicsSystem>()) {
    runtime.add_system(physics);
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) {
      runtime.advance(Time::kFixedStep);
    }
  }

  SceneObject& object(const std::string& name, const Vec3& position = Vec3(0.0F)) {
    SceneObject& o = runtime.active_scene()->create_object(name);
    o.set_position(position);
    return o;
  }

  // A static slab whose top is at y = 0: `length` along Z, `width` along X.
  SceneObject& ground(float width = 200.0F, float length = 200.0F, const Vec3& center = Vec3(0.0F)) {
    SceneObject& o = object("Ground", center + Vec3(0.0F, -0.5F, 0.0F));
    auto& box = o.add_component<BoxCollider>();
    box.size = Vec3(width, 1.0F, length);
    return o;
  }

  std::shared_ptr<PhysicsSystem> physics;
};

}  // namespace tr::test
