#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"
#include "platform/render/Sprite.h"

namespace tr {

// The mission selection screen: the game's missions as numbered buttons on pages of
// `group`, one page on screen at a time. Missions below the stored `UnlockedMission`
// are completed (pressable), mission `UnlockedMission` is the new one (pressable,
// pulsing), later ones are locked. Pressing a mission stores it as `SelectedLevel`,
// marks it with its highlight frame and shows the play button; play enters gameplay.
//
// Mission i stands on page i / group at position i % group; the label of mission i
// shows i + 1, the number as the player counts. Every start rebuilds the buttons from
// the stored progress; the selection is kept in the profile across visits.
//
// Bad data never crashes the screen: a negative `UnlockedMission` reads as 0 (the
// profile is left as it is), a `SelectedLevel` outside the missions shows no frame,
// and `Hover` or `missionparent` lists shorter than the missions are logged once at
// start and their missing entries skipped.
class MissionsManager final : public ComponentOf<MissionsManager> {
 public:
  static void describe(Describe<MissionsManager>& d);

  // Missions of the game, numbered 0..kMissionCount - 1.
  static constexpr std::int32_t kMissionCount = 60;

  // One page of the list.
  struct MissionParent {
    Ref<SceneObject> MissionsParent;
    // The page's mission buttons in order; each has an Image, a Button and an
    // Animator (the "new" pulse).
    std::vector<Ref<SceneObject>> Missions;
    // Parallel to Missions: entry j carries the Text with mission j's number.
    std::vector<Ref<SceneObject>> LevelText;
    static void describe_record(DescribeRecord<MissionParent>& d);
  };

  Ref<AudioSource> ClickSound;
  std::int32_t group = 3;
  Ref<Sprite> unlockedImage;
  Ref<Sprite> NewMissionImage;
  Ref<Sprite> LockedImage;
  Ref<SceneObject> NextLevelsButton;
  Ref<SceneObject> PrevLevelsButton;
  Ref<SceneObject> PlayButton;
  // One highlight frame per mission, indexed by mission number.
  std::vector<Ref<SceneObject>> Hover;
  // One entry per page, in page order.
  std::vector<MissionParent> missionparent;
  std::int32_t temp = 0;
  // The page on screen.
  std::int32_t counter = 0;
  Color BlurTextColor{0.55F, 0.55F, 0.55F, 1.0F};
  Color NonBlurTextColor = Color::white();

  void on_start() override;

  void SelectLevel(std::int32_t index);
  void PreviousLevels();
  void NextLevels();
  void GoToGameplay();
  void BackToGarage();
  void WatchVideo();

  void CheckSound();
  void CheckMissions();
  void CheckHover();
  void ShowHover();

  // The progress the buttons were built from: the stored value, clamped to 0..59.
  [[nodiscard]] std::int32_t unlocked_mission() const { return unlocked_; }

 private:
  void play_click() const;
  // Logs, once per start, each list that is shorter than the missions need.
  void check_lists() const;
  // The page's record; null outside missionparent.
  [[nodiscard]] MissionParent* page(std::int32_t index);
  [[nodiscard]] std::int32_t page_count() const { return static_cast<std::int32_t>(missionparent.size()); }
  void set_page_active(std::int32_t index, bool active);
  // Sets the page and all its mission buttons active (paging onto it).
  void open_page(std::int32_t index);
  // Every frame off, then the frame of the stored SelectedLevel on when it is a mission.
  void show_selected_frame();
  // Disables a mission's pulse and returns its button to the rest look (a disabled
  // animator holds its pose, which may be mid-pulse).
  static void stop_pulse(SceneObject& mission);
  static void set_visible(const Ref<SceneObject>& object, bool visible);

  std::int32_t unlocked_ = 0;
};

}  // namespace tr
