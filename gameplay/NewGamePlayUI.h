#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Image.h"

namespace tr {

// The result panels of the trash level (complete, failed) with the three buttons that
// leave them, and the parking gauge with its sound, which the level's bay drives.
// The panels change no stored value: the reward and the unlock are booked when the
// collection cut-scene begins.
class NewGamePlayUI final : public ComponentOf<NewGamePlayUI> {
 public:
  static void describe(Describe<NewGamePlayUI>& d);
  static Instance<NewGamePlayUI> instance;

  Ref<SceneObject> BlackoutCanvas;
  Ref<SceneObject> LevelCompletePanel;
  Ref<SceneObject> LevelFailedPanel;
  Ref<Image> ParkingImage;
  Ref<AudioSource> ParkingAudio;

  void on_start() override;

  // Shows the complete panel and asks for a video ad; the scene keeps running.
  void LevelCompleteUI();
  // Stops time and shows the failed panel.
  void LevelFailedUI();
  void Restart();
  void Home();
  void Next();

 private:
  static void leave_for(const char* scene);
};

}  // namespace tr
