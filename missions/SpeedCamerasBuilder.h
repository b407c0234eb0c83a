#pragma once

#include <string>

#include "platform/core/Reflection.h"

namespace tr {

// Turns the speed-camera table (content/missions/, format in missions/SpeedCameras.h)
// into the gameplay scene's cameras when it is created: per camera a copy of
// `cameraTemplate` across its road under `camerasParent`, named after the entry, its
// SpeedCameraTrigger given the entry's speed and reward (its Parent: the copy itself),
// its zone sized for the road, its "Post" child moved to the kerb on the right of the
// way it measures, and the required speed written on the post's "Sign" in seven-segment
// digits. Place it after the city's builder, whose layout it reads.
class SpeedCamerasBuilder final : public ComponentOf<SpeedCamerasBuilder> {
 public:
  static void describe(Describe<SpeedCamerasBuilder>& d);

  std::string camerasFile;
  Ref<SceneObject> cameraTemplate;
  Ref<SceneObject> camerasParent;

  void on_creation() override;
};

}  // namespace tr
