#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Reflection.h"

namespace tr {

class Camera;
class Road;
class Text;

// The profile key of the farthest the player has driven on the endless road (whole
// metres).
inline constexpr const char* kBestRoadDistanceKey = "BestRoadDistance";

// The endless road scene's handler: creates the selected vehicle (`Cars[SelectedCar]`)
// at the start facing along the road, hands it to the road's first segment, shows the
// distance driven and the best distance so far, keeps the best under
// `BestRoadDistance`, and switches between the chase camera and the turning rig. The
// back button (Esc) leaves for the main menu.
class RoadRunHandler final : public ComponentOf<RoadRunHandler> {
 public:
  static void describe(Describe<RoadRunHandler>& d);
  static Instance<RoadRunHandler> instance;

  std::vector<Ref<SceneObject>> Cars;
  Ref<SceneObject> instantiatePoint;
  Ref<Road> road;
  Ref<Camera> drivingCamera;
  // The turning rig (a Rotate) that follows the vehicle, and the camera on it.
  Ref<SceneObject> cameraRig;
  Ref<Camera> rigCamera;
  Ref<Text> distanceText;
  Ref<Text> bestText;
  Ref<SceneObject> playerCar;
  float distance = 0.0F;  // m, the farthest along the road this run
  std::int32_t best = 0;  // m, the best before this run or during it

  void on_creation() override;
  void on_start() override;
  void on_frame() override;
  void on_destruction() override;

  // Buttons.
  void CameraBtn();
  void BackBtn();

 private:
  void store_best();
  void show();

  float start_x_ = 0.0F;
  std::int32_t stored_best_ = 0;
  std::int32_t shown_ = -1;
};

}  // namespace tr
