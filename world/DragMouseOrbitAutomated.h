#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// An orbit camera round a target: dragging with the pointer swings it sideways and up
// or down, the wheel zooms, and when left alone it keeps turning slowly the way it was
// last dragged. Motion has inertia that decays, the elevation is clamped, and the
// camera is pulled in when something on `Layermask` stands between it and the target.
// The gamepad's right stick ("Look X", "Look Y") swings it too. Everything runs in the
// physics step, so speeds and decay are per step. Without a target it does nothing.
class DragMouseOrbitAutomated final : public ComponentOf<DragMouseOrbitAutomated> {
 public:
  static void describe(Describe<DragMouseOrbitAutomated>& d);

  Ref<SceneObject> target;
  float distance = 7.0F;
  float dragSpeed = 5.0F;
  float AudtoRotateSpeed = 20.0F;
  float yMinLimit = 1.0F;
  float yMaxLimit = 20.0F;
  float distanceMin = 5.0F;
  float distanceMax = 10.0F;
  float smoothTime = 10.0F;
  std::int32_t Layermask = 0;  // physics layers that block the line of sight
  float rotationYAxis = 0.0F;
  float rotationXAxis = 0.0F;
  float velocityX = 0.0F;
  float velocityY = 0.0F;
  bool isAuomated = true;
  bool ClockwiseRotation = true;
  bool dragging = false;

  void on_start() override;
  void on_physics_step() override;
  void on_frame() override;

  // The angle brought once into (-360, 360] and then clamped to [min, max].
  [[nodiscard]] static float ClampAngle(float angle, float min, float max);

 private:
  // The pointer's motion, the wheel and the button's edges are per frame, while the
  // camera moves per physics step: each frame's input is applied once, at the frame's
  // first step, or carried to the next step when the frame had none.
  struct FrameInput {
    float mouse_x = 0.0F;
    float mouse_y = 0.0F;
    float wheel = 0.0F;
    bool pressed = false;
    bool released = false;
  };
  [[nodiscard]] FrameInput take_input();

  FrameInput carried_;
  std::uint64_t taken_frame_ = 0;
};

}  // namespace tr
