#pragma once

#include "platform/core/Reflection.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/SettingsChoices.h"

namespace tr {

// The main menu's settings panel: sound, graphics quality and driving control mode.
// It applies the stored choices when it first starts, and its sound buttons take
// effect at once (the pause screen's copy waits until the game resumes).
class MainMenu_SettingsScreen final : public ComponentOf<MainMenu_SettingsScreen> {
 public:
  static void describe(Describe<MainMenu_SettingsScreen>& d);

  Ref<Text> LowText;
  Ref<Text> MediumText;
  Ref<Text> HighText;
  Ref<Text> UltraText;
  Ref<Image> Tilt;
  Ref<Image> Arrows;
  Ref<Image> Steering;
  Ref<Image> SoundOn;
  Ref<Image> SoundOff;
  // Part of the panel's layout shared with the pause screen; no operation here uses them.
  bool PauseAudio = false;
  Ref<SceneObject> BackToGarageBtn;
  Ref<SceneObject> LeaveMissionBtn;

  void on_start() override;
  void on_frame() override;

  void CheckSound();
  void CheckQuality();
  void CheckControls();
  void Low();
  void Medium();
  void High();
  void Ultra();
  void TiltControls();
  void ArrowsControls();
  void SteeringControls();
  void PauseSound();
  void ResumeSound();

 private:
  [[nodiscard]] SettingsMarks marks() const;
};

}  // namespace tr
