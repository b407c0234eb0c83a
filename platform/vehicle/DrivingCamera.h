#pragma once

#include "platform/core/Reflection.h"
#include "platform/render/Camera.h"

namespace tr {

// The chase camera: keeps its object behind and above the followed vehicle, easing
// towards that place each frame, looking at a point above the vehicle. When a wall
// (anything solid but people, thin street props and the city's invisible boundaries;
// other vehicles count) stands between the vehicle and that place, or just beside the
// line to it, the camera is pulled in in front of it. It moves its object whether or not the Camera component on it is
// enabled, so another camera can take over the view and hand it back.
class DrivingCamera final : public ComponentOf<DrivingCamera> {
 public:
  static void describe(Describe<DrivingCamera>& d);

  // The Camera on the same object, if any.
  [[nodiscard]] Camera* camera() const { return object().get_component<Camera>(); }
  // Jumps to the chase place on the next frame instead of easing there.
  void snap() { placed_ = false; }

  void on_frame() override;

  // The vehicle to follow; empty means the player vehicle.
  Ref<SceneObject> target;
  float distance = 11.0F;    // behind the vehicle, m
  float height = 4.8F;       // above its origin (the ground under it), m
  float look_height = 2.2F;  // the point looked at, above its origin
  float follow_rate = 5.0F;  // 1/s: how quickly the camera closes on its place
  float wall_margin = 0.3F;  // kept from a wall that pulls the camera in, m
  float clearance = 0.6F;    // to each side of the line kept clear of walls, m

 private:
  Ref<SceneObject> followed_;
  Vec3 heading_{0.0F, 0.0F, 1.0F};
  bool placed_ = false;
};

}  // namespace tr
