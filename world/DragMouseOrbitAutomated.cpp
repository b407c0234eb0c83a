#include "world/DragMouseOrbitAutomated.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/UiSystem.h"

namespace tr {

namespace {

// The right stick pushed all the way turns the camera as a drag of this many "Mouse X"
// units a physics step would (about 250 pixels a second).
constexpr float kStickAxisPerStep = 0.5F;

}  // namespace

void DragMouseOrbitAutomated::describe(Describe<DragMouseOrbitAutomated>& d) {
  d.name("DragMouseOrbitAutomated");
  d.field("target", &DragMouseOrbitAutomated::target);
  d.field("distance", &DragMouseOrbitAutomated::distance);
  d.field("dragSpeed", &DragMouseOrbitAutomated::dragSpeed);
  d.field("AudtoRotateSpeed", &DragMouseOrbitAutomated::AudtoRotateSpeed);
  d.field("yMinLimit", &DragMouseOrbitAutomated::yMinLimit);
  d.field("yMaxLimit", &DragMouseOrbitAutomated::yMaxLimit);
  d.field("distanceMin", &DragMouseOrbitAutomated::distanceMin);
  d.field("distanceMax", &DragMouseOrbitAutomated::distanceMax);
  d.field("smoothTime", &DragMouseOrbitAutomated::smoothTime);
  d.field("Layermask", &DragMouseOrbitAutomated::Layermask);
  d.field("rotationYAxis", &DragMouseOrbitAutomated::rotationYAxis);
  d.field("rotationXAxis", &DragMouseOrbitAutomated::rotationXAxis);
  d.field("velocityX", &DragMouseOrbitAutomated::velocityX);
  d.field("velocityY", &DragMouseOrbitAutomated::velocityY);
  d.field("isAuomated", &DragMouseOrbitAutomated::isAuomated);
  d.field("ClockwiseRotation", &DragMouseOrbitAutomated::ClockwiseRotation);
  d.field("dragging", &DragMouseOrbitAutomated::dragging);
}

float DragMouseOrbitAutomated::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0F) {
    angle += 360.0F;
  }
  if (angle > 360.0F) {
    angle -= 360.0F;
  }
  return std::clamp(angle, min, max);
}

void DragMouseOrbitAutomated::on_start() {
  const Vec3 euler = object().euler_angles();
  rotationYAxis = euler.y;
  rotationXAxis = euler.x;
  // The camera places itself every step; a body on it must not turn (nor be pushed) by
  // physics, so it is held kinematic.
  if (RigidBody* body = object().get_component<RigidBody>()) {
    body->set_kinematic(true);
  }
}

DragMouseOrbitAutomated::FrameInput DragMouseOrbitAutomated::take_input() {
  Runtime& runtime = Runtime::current();
  const Input& input = runtime.input();
  FrameInput frame;
  if (taken_frame_ != runtime.time().frame_count) {
    frame.mouse_x = input.axis("Mouse X");
    frame.mouse_y = input.axis("Mouse Y");
    frame.wheel = input.axis("Mouse ScrollWheel");
    frame.pressed = input.pointer_button().pressed;
    frame.released = input.pointer_button().released;
  }
  return frame;
}

void DragMouseOrbitAutomated::on_frame() {
  if (!target || target->destroyed() || taken_frame_ == Runtime::current().time().frame_count) {
    return;
  }
  // No step this frame: its input waits for the next step.
  const FrameInput frame = take_input();
  carried_.mouse_x += frame.mouse_x;
  carried_.mouse_y += frame.mouse_y;
  carried_.wheel += frame.wheel;
  carried_.pressed = carried_.pressed || frame.pressed;
  carried_.released = carried_.released || frame.released;
  taken_frame_ = Runtime::current().time().frame_count;
}

void DragMouseOrbitAutomated::on_physics_step() {
  if (!target || target->destroyed()) {
    return;
  }
  Runtime& runtime = Runtime::current();
  const Input& input = runtime.input();
  FrameInput in = take_input();
  in.mouse_x += carried_.mouse_x;
  in.mouse_y += carried_.mouse_y;
  in.wheel += carried_.wheel;
  in.pressed = in.pressed || carried_.pressed;
  in.released = in.released || carried_.released;
  carried_ = FrameInput{};
  taken_frame_ = runtime.time().frame_count;
  // A press on a button selects it: the camera stays put while the UI has a selection.
  const UiSystem* ui = runtime.system<UiSystem>();
  const bool ui_free = ui == nullptr || ui->selected() == nullptr;
  constexpr float kStep = 0.02F;
  if (in.pressed && ui_free) {
    dragging = true;
  } else if (in.released && ui_free) {
    dragging = false;
  } else if (input.pointer_button().held && dragging && ui_free) {
    velocityX += dragSpeed * in.mouse_x * distance * kStep;
    ClockwiseRotation = velocityX > 0.0F;
    velocityY += dragSpeed * in.mouse_y * kStep;
  }
  // The gamepad's right stick swings the camera as a drag does, whatever the UI has
  // selected (the pad moves the selection with its other controls), and holds the
  // automatic turning while it is pushed.
  const float look_x = input.axis("Look X");
  const float look_y = input.axis("Look Y");
  const bool looking = look_x != 0.0F || look_y != 0.0F;
  if (looking) {
    velocityX += dragSpeed * look_x * kStickAxisPerStep * distance * kStep;
    ClockwiseRotation = velocityX > 0.0F;
    velocityY += dragSpeed * look_y * kStickAxisPerStep * kStep;
  }
  if (isAuomated && !dragging && !looking) {
    const float step = AudtoRotateSpeed * 0.005F * distance * kStep;
    velocityX += ClockwiseRotation ? step : -step;
  }
  rotationYAxis += velocityX;
  rotationXAxis = ClampAngle(rotationXAxis - velocityY, yMinLimit, yMaxLimit);
  const Quat rotation = quat_from_euler_degrees(Vec3(rotationXAxis, rotationYAxis, 0.0F));
  distance = std::clamp(distance - 5.0F * in.wheel, distanceMin, distanceMax);
  if (Layermask != 0) {
    const Vec3 from = target->position();
    const RaycastHit hit = line_cast(from, object().position(), static_cast<std::uint32_t>(Layermask));
    if (hit.hit) {
      // Kept: the camera stays pulled in until a later step's zoom clamp raises it.
      distance -= hit.distance;
    }
  }
  object().set_rotation(rotation);
  object().set_position(rotation * Vec3(0.0F, 0.0F, -distance) + target->position());
  const float t = std::min(1.0F, static_cast<float>(runtime.time().delta) * smoothTime);
  velocityX += (0.0F - velocityX) * t;
  velocityY += (0.0F - velocityY) * t;
}

}  // namespace tr
