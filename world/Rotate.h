#pragma once

#include <cstdint>

#include "platform/core/Reflection.h"

namespace tr {

// A camera rig: dragging with the secondary mouse button turns it (sideways and up or
// down, smoothed), and the wheel slides its camera sideways a quarter of the rig's
// right vector a notch, at most 8 steps one way and back. Works in the physics step.
class Rotate final : public ComponentOf<Rotate> {
 public:
  static void describe(Describe<Rotate>& d);

  float speed = 1.0F;
  Ref<SceneObject> camera;
  Vec3 previous{0.0F};
  float differenceX = 0.0F;
  float differenceZ = 0.0F;
  float xEuler = 0.0F;
  float yEuler = 0.0F;
  float smoothY = 0.0F;
  float smoothZ = 0.0F;
  Vec3 lastPos{0.0F};
  Vec3 smooth{0.0F};
  std::int32_t i = 0;

  void on_start() override;
  void on_frame() override;
  void on_physics_step() override;

 private:
  // The wheel and the button's press are per frame while the rig moves per physics
  // step: each frame's are used once, at its first step, or carried to the next step
  // when the frame had none.
  struct FrameInput {
    float wheel = 0.0F;
    bool pressed = false;
  };
  [[nodiscard]] FrameInput take_input();

  FrameInput carried_;
  std::uint64_t taken_frame_ = 0;
};

}  // namespace tr
