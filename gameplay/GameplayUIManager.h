#pragma once

#include <random>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/SettingsChoices.h"

namespace tr {

// The gameplay HUD and the side missions' flow: the counters of the five stored
// totals, the offer, count-down, complete and pause panels, the start sequences of
// checkpoint and destruction missions, pausing, leaving a mission and leaving the
// scene, and the pause screen's copy of the settings panel.
class GameplayUIManager final : public ComponentOf<GameplayUIManager> {
 public:
  // Where the visit stands, as the pause screen and the flow see it.
  enum class FlowState {
    FreeRoaming,
    CheckpointStarting,  // vehicle frozen, then moved, then the count-down
    CheckpointRunning,
    DestructionStarting,  // vehicle frozen, then moved into the arena
    DestructionRunning,
    MissionComplete,  // time stands still, the complete panel shows
    Paused,
    Leaving,  // blackout shown, the main menu loads after the wait
  };

  static void describe(Describe<GameplayUIManager>& d);
  static Instance<GameplayUIManager> instance;

  // Seconds the blackout shows before the main menu loads.
  static constexpr double kLeaveSeconds = 3.0;

  Ref<SceneObject> flashScreen;
  Ref<SceneObject> CashCollectedAnim;
  Ref<SceneObject> CoinCollectedAnim;
  Ref<SceneObject> DiamondCollectedAnim;
  Ref<SceneObject> CupCollectedAnim;
  Ref<SceneObject> GiftCollectedAnim;
  Ref<SceneObject> SpeedCamFailedAnim;
  Ref<AudioSource> flashAudio;
  Ref<AudioClip> Cash;
  Ref<AudioClip> Coin;
  Ref<AudioClip> Cup;
  Ref<AudioClip> Diamond;
  Ref<AudioClip> Gift;
  Ref<AudioClip> PeopleDeath;
  std::vector<Ref<AudioClip>> MenFx;
  std::vector<Ref<AudioClip>> WomenFx;
  Ref<AudioSource> PeopleDeathFx;
  Ref<AudioSource> StreetFx;
  Ref<AudioSource> ItemsFx;
  Ref<Text> CashText;
  Ref<Text> CoinText;
  Ref<Text> CupText;
  Ref<Text> GiftText;
  Ref<Text> DiamondText;
  Ref<Text> SpeedCamCurrentSpeedText;
  Ref<Text> SpeedCamRequiredSpeedText;
  Ref<Text> SpeedCamRewardText;
  Ref<SceneObject> MissionStartPanel;
  Ref<SceneObject> DestructionMissionStartPanel;
  Ref<SceneObject> SpeedCamSuccessPanel;
  Ref<SceneObject> DrivingControls;
  Ref<SceneObject> MobileControls;
  Ref<SceneObject> CustomUIPanel;
  Ref<SceneObject> DestructionTimer;
  Ref<SceneObject> missionCompletePanel;
  Ref<SceneObject> PauseScreen;
  Ref<SceneObject> DestructionInfoPanel;
  Ref<SceneObject> LoadingblackoutCanvas;
  Ref<SceneObject> CheckPointsCounter;
  Ref<Text> CurrentCheckPoint;
  Ref<Text> TotalCheckPoints;
  Ref<SceneObject> Count_1;
  Ref<SceneObject> Count_2;
  Ref<SceneObject> Count_3;
  Ref<SceneObject> Count_Go;
  bool isDestructionMission = false;
  Ref<Text> LowText;
  Ref<Text> MediumText;
  Ref<Text> HighText;
  Ref<Text> UltraText;
  Ref<Image> Tilt;
  Ref<Image> Arrows;
  Ref<Image> Steering;
  Ref<Image> SoundOn;
  Ref<Image> SoundOff;
  bool PauseAudio = false;
  Ref<SceneObject> BackToGarageBtn;
  Ref<SceneObject> LeaveMissionBtn;

  GameplayUIManager();

  void on_creation() override;
  void on_start() override;

  // Buttons.
  void StartMission();
  void StartDestructionMission();
  void MissionCompleteContinue();
  void Pause();
  void Resume();
  void LeaveMission();
  void BackToMenu();

  // Called by the world scripts.
  // Rewrites the five counters from the profile store.
  void UpdateUI();
  void PlayMaleSound();
  void PlayFemaleSound();
  void ShowSpeedCamAnim();

  // Delayed routines of the flow.
  Routine RespositionPlayer();
  Routine StartCounting();
  Routine SwaitchPlayer();
  Routine SpeedCamAnim();
  Routine delay();

  // The pause screen's settings panel.
  void CheckSettings();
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

  [[nodiscard]] FlowState flow_state() const;

 private:
  // Where a side mission stands; paused, complete and leaving are read on top of it.
  enum class Phase { Roaming, CheckpointStarting, CheckpointRunning, DestructionStarting, DestructionRunning };

  [[nodiscard]] SettingsMarks marks() const;
  void play_voice(const std::vector<Ref<AudioClip>>& clips, const char* kind);
  // The mission object of the current mission number in one of MissionsParent's
  // arrays; null (logged) when the number or the entry is not there.
  [[nodiscard]] SceneObject* mission_object(bool destruction) const;
  void set_player_kinematic(bool kinematic);
  void move_player_to(const SceneObject& pose);

  Phase phase_ = Phase::Roaming;
  bool paused_ = false;
  bool leaving_ = false;
  std::minstd_rand voice_pick_;
};

[[nodiscard]] const char* to_string(GameplayUIManager::FlowState state);

}  // namespace tr
