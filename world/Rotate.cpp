/*
 * Eases the object's rotation towards angles set by pointer drags, and shifts the camera in
 * counted steps. Whichever of on_frame and on_physics_step comes first in a frame reads that
 * frame's wheel and press and marks it in taken_frame_; carried_ brings what on_frame read to the
 * next physics step, which empties it.
 */
#include "world/Rotate.h"

#include <algorithm>

#include "platform/core/Runtime.h"

namespace tr {

void Rotate::describe(Describe<Rotate>& d) {
  d.name("Rotate");
  d.field("speed", &Rotate::speed);
  d.field("camera", &Rotate::camera);
  d.field("previous", &Rotate::previous);
  d.field("differenceX", &Rotate::differenceX);
  d.field("differenceZ", &Rotate::differenceZ);
  d.field("xEuler", &Rotate::xEuler);
  d.field("yEuler", &Rotate::yEuler);
  d.field("smoothY", &Rotate::smoothY);
  d.field("smoothZ", &Rotate::smoothZ);
  d.field("lastPos", &Rotate::lastPos);
  d.field("smooth", &Rotate::smooth);
  d.field("i", &Rotate::i);
}

void Rotate::on_start() {
  if (camera) {
    smooth = camera->position();
  }
  const Vec3 euler = object().euler_angles();
  yEuler = euler.y;
  xEuler = euler.x;
  i = 0;
}

Rotate::FrameInput Rotate::take_input() {
  Runtime& runtime = Runtime::current();
  FrameInput frame;
  // A second physics step in the same frame gets an empty input here, so one notch is not applied
  // twice.
  if (taken_frame_ != runtime.time().frame_count) {
    frame.wheel = runtime.input().axis("Mouse ScrollWheel");
    frame.pressed = runtime.input().secondary_button().pressed;
  }
  return frame;
}

void Rotate::on_frame() {
  if (taken_frame_ == Runtime::current().time().frame_count) {
    return;
  }
  const FrameInput frame = take_input();
  carried_.wheel += frame.wheel;
  // Several frames can pass between steps: their wheel amounts add up, and a press in any one of
  // them is kept.
  carried_.pressed = carried_.pressed || frame.pressed;
  taken_frame_ = Runtime::current().time().frame_count;
}

void Rotate::on_physics_step() {
  Runtime& runtime = Runtime::current();
  const Input& input = runtime.input();
  FrameInput in = take_input();
  in.wheel += carried_.wheel;
  in.pressed = in.pressed || carried_.pressed;
  carried_ = FrameInput{};
  taken_frame_ = runtime.time().frame_count;

  const Vec3 right = object().right();
  // Only the wheel's sign counts, so a step shifts the camera by one quarter at most. The counter
  // stays within 0 to 8: at 7 another notch is taken, at 8 it is refused.
  if (in.wheel < 0.0F && i > 0) {
    if (camera) {
      camera->set_position(camera->position() + right / 4.0F);
    }
    i -= 1;
  } else if (in.wheel > 0.0F && i <= 7) {
    if (camera) {
      camera->set_position(camera->position() - right / 4.0F);
    }
    i += 1;
  }
  const Vec2 pointer = input.pointer_position();
  if (in.pressed) {
    previous = Vec3(pointer, 0.0F);
    // The last drag's differences go into the base angles, so the next drag continues from where
    // that one ended.
    yEuler += differenceX;
    xEuler -= differenceZ;
  }
  if (input.secondary_button().held) {
    // Screen pixels to degrees.
    differenceX = (pointer.x - previous.x) / 5.0F;
    differenceZ = (pointer.y - previous.y) / 5.0F;
  }
  // Capped at 1 so that a long step or a high speed lands on the target instead of overshooting
  // it.
  const float t = std::min(1.0F, static_cast<float>(runtime.time().delta) * speed);
  smoothY += (yEuler + differenceX - smoothY) * t;
  smoothZ += (xEuler - differenceZ - smoothZ) * t;
  object().set_rotation(quat_from_euler_degrees(Vec3(0.0F, smoothY, std::clamp(smoothZ, -10.0F, 40.0F))));
}

}  // namespace tr
