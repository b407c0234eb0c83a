/*
 * Runs the mission selection screen from two stored numbers, UnlockedMission and SelectedLevel. At
 * start the progress is read and clamped once into unlocked_, then the buttons, the page on screen
 * and the highlight frame are derived from it and the stored selection. After that, paging moves
 * counter and switches pages on and off, while selecting writes SelectedLevel and redraws the
 * frame from the store. Buttons are addressed by a mission number running through all pages, so
 * the order of missionparent and Hover matters.
 */
#include "missions/MissionsManager.h"

#include <algorithm>
#include <string>

#include "platform/animation/Animator.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdsManager.h"
#include "shell/LoadingManager.h"

namespace tr {

void MissionsManager::MissionParent::describe_record(DescribeRecord<MissionParent>& d) {
  d.name("MissionParent")
      .field("MissionsParent", &MissionParent::MissionsParent)
      .field("Missions", &MissionParent::Missions)
      .field("LevelText", &MissionParent::LevelText);
}

void MissionsManager::describe(Describe<MissionsManager>& d) {
  d.name("MissionsManager");
  d.field("ClickSound", &MissionsManager::ClickSound);
  d.field("group", &MissionsManager::group);
  d.field("unlockedImage", &MissionsManager::unlockedImage);
  d.field("NewMissionImage", &MissionsManager::NewMissionImage);
  d.field("LockedImage", &MissionsManager::LockedImage);
  d.field("NextLevelsButton", &MissionsManager::NextLevelsButton);
  d.field("PrevLevelsButton", &MissionsManager::PrevLevelsButton);
  d.field("PlayButton", &MissionsManager::PlayButton);
  d.field("Hover", &MissionsManager::Hover);
  d.field("missionparent", &MissionsManager::missionparent);
  d.field("temp", &MissionsManager::temp);
  d.field("counter", &MissionsManager::counter);
  d.field("BlurTextColor", &MissionsManager::BlurTextColor);
  d.field("NonBlurTextColor", &MissionsManager::NonBlurTextColor);
  d.handler("SelectLevel", &MissionsManager::SelectLevel);
  d.handler("PreviousLevels", &MissionsManager::PreviousLevels);
  d.handler("NextLevels", &MissionsManager::NextLevels);
  d.handler("GoToGameplay", &MissionsManager::GoToGameplay);
  d.handler("BackToGarage", &MissionsManager::BackToGarage);
  d.handler("WatchVideo", &MissionsManager::WatchVideo);
  d.handler("CheckSound", &MissionsManager::CheckSound);
  d.handler("CheckMissions", &MissionsManager::CheckMissions);
  d.handler("CheckHover", &MissionsManager::CheckHover);
  d.handler("ShowHover", &MissionsManager::ShowHover);
}

// The order matters: group must be at least 1 and unlocked_ within range before the page is
// computed and CheckMissions runs, as both divide by group and compare against unlocked_.
void MissionsManager::on_start() {
  Runtime& runtime = Runtime::current();
  KeyValueStore& store = runtime.store();
  if (group < 1) {
    // A page size below one would divide by zero; the list is laid out in threes.
    report_error("MissionsManager", "group ", group, " is not a page size; using 3");
    group = 3;
  }
  unlocked_ = store.get_int("UnlockedMission");
  if (unlocked_ >= kMissionCount) {
    // Past the last mission: the last one stays the one to play.
    unlocked_ = kMissionCount - 1;
    // Unlike the negative case below, the clamped value is written back: a stored 60 becomes 59.
    store.set_int("UnlockedMission", unlocked_);
  } else if (unlocked_ < 0) {
    // Only the read is mended: progress belongs to gameplay, which may still need the
    // stored value to tell what went wrong.
    report_error("MissionsManager", "stored UnlockedMission ", unlocked_, " is negative; reading 0");
    unlocked_ = 0;
  }
  temp = 0;
  runtime.set_time_scale(1.0);
  // Cleared before CheckSound, which can only set the pause; the other way round, a nonzero
  // GameSound would be overridden.
  runtime.globals().audio_listener_paused = false;
  CheckSound();
  // Integer division gives the page of the new mission: mission 7 in pages of 3 opens page 2.
  // CheckMissions shows the same page, so paging starts from what is on screen.
  counter = unlocked_ / group;
  check_lists();
  CheckMissions();
  CheckHover();
}

// Compares list lengths only, so a null entry counts as present here and is skipped where it is
// used.
void MissionsManager::check_lists() const {
  if (static_cast<std::int32_t>(Hover.size()) < kMissionCount) {
    report_error({"MissionsManager", object().name()}, "Hover lists ", Hover.size(), " frames, ", kMissionCount,
                 " missions need one each; the others show none");
  }
  std::int32_t buttons = 0;
  for (const MissionParent& p : missionparent) {
    buttons += static_cast<std::int32_t>(p.Missions.size());
  }
  if (buttons < kMissionCount) {
    report_error({"MissionsManager", object().name()}, "missionparent holds ", buttons, " mission buttons on ",
                 missionparent.size(), " pages, ", kMissionCount, " missions need one each; the others are skipped");
  }
}

// A nonzero GameSound pauses the listener; zero leaves the current state alone.
void MissionsManager::CheckSound() {
  Runtime& runtime = Runtime::current();
  if (runtime.store().get_int("GameSound") != 0) {
    runtime.globals().audio_listener_paused = true;
  }
}

// Works in two passes: the first puts every button in the locked state, the second raises those up
// to unlocked_. Running it again therefore leaves nothing over from earlier progress. With
// unlocked_ at 4, missions 0 to 3 get unlockedImage, mission 4 gets NewMissionImage and its pulse,
// and 5 onward stay locked.
void MissionsManager::CheckMissions() {
  // Every page back to locked and hidden.
  for (MissionParent& p : missionparent) {
    for (std::size_t j = 0; j < p.Missions.size(); ++j) {
      SceneObject* mission = p.Missions[j].get();
      if (mission == nullptr) {
        continue;
      }
      if (auto* image = mission->get_component<Image>()) {
        image->sprite = LockedImage.get();
      }
      if (auto* button = mission->get_component<Button>()) {
        button->pressable = false;
      }
      if (j < p.LevelText.size() && p.LevelText[j]) {
        if (auto* label = p.LevelText[j]->get_component<Text>()) {
          label->color = BlurTextColor;
        }
      }
      mission->set_active(false);
      stop_pulse(*mission);
    }
    set_visible(p.MissionsParent, false);
  }
  // Progress, in mission order.
  temp = 0;
  // temp is the mission number across all pages. It advances in the loop header, so a null button
  // or a locked mission still uses up its number and later ones keep theirs.
  for (MissionParent& p : missionparent) {
    for (std::size_t j = 0; j < p.Missions.size(); ++j, ++temp) {
      SceneObject* mission = p.Missions[j].get();
      if (mission == nullptr || temp > unlocked_) {
        continue;
      }
      if (auto* image = mission->get_component<Image>()) {
        image->sprite = temp < unlocked_ ? unlockedImage.get() : NewMissionImage.get();
      }
      if (auto* button = mission->get_component<Button>()) {
        button->pressable = true;
      }
      if (temp == unlocked_) {
        if (auto* pulse = mission->get_component<Animator>()) {
          pulse->set_enabled(true);
        }
      }
      if (j < p.LevelText.size() && p.LevelText[j]) {
        if (auto* label = p.LevelText[j]->get_component<Text>()) {
          label->color = NonBlurTextColor;
        }
      }
    }
  }
  // In pages of three, missions 0 to 2 fill the first page and 57 to 59 the last, where there is
  // nothing to page to. These checks only hide the arrows; showing them again is left to the
  // paging methods.
  if (unlocked_ <= 2) {
    set_visible(PrevLevelsButton, false);
  }
  if (unlocked_ > kMissionCount - 4) {
    set_visible(NextLevelsButton, false);
  }
  // The page of the new mission.
  const std::int32_t shown = unlocked_ / group;
  if (MissionParent* p = page(shown)) {
    set_visible(p->MissionsParent, true);
    // Buttons were hidden one by one above, so showing the page alone would leave it blank. The
    // smaller of group and the list size keeps the index in range on a page with fewer buttons
    // than group.
    const std::size_t first = std::min(static_cast<std::size_t>(group), p->Missions.size());
    for (std::size_t j = 0; j < first; ++j) {
      set_visible(p->Missions[j], true);
    }
  }
}

// Unlike ShowHover, this leaves the new mission's pulse running, so the pulse survives the start
// of the screen.
void MissionsManager::CheckHover() { show_selected_frame(); }

// Once the player has picked a mission, the pulse has done its work and is stopped on every page,
// including hidden ones.
void MissionsManager::ShowHover() {
  show_selected_frame();
  for (MissionParent& p : missionparent) {
    for (const Ref<SceneObject>& mission : p.Missions) {
      if (mission) {
        stop_pulse(*mission);
      }
    }
  }
}

void MissionsManager::show_selected_frame() {
  for (const Ref<SceneObject>& frame : Hover) {
    set_visible(frame, false);
  }
  // Read from the store each time, so callers must save a new selection before asking for its
  // frame.
  const std::int32_t selected = Runtime::current().store().get_int("SelectedLevel");
  if (selected < 0 || selected >= kMissionCount) {
    report_error("MissionsManager", "stored SelectedLevel ", selected, " is not a mission (0..", kMissionCount - 1,
                 "); no mission is marked");
    return;
  }
  if (static_cast<std::size_t>(selected) < Hover.size()) {
    set_visible(Hover[static_cast<std::size_t>(selected)], true);
  }
}

// The click plays even for a refused index, but the range check comes before the store is touched,
// so an invalid number never replaces the saved selection.
void MissionsManager::SelectLevel(std::int32_t index) {
  play_click();
  if (index < 0 || index >= kMissionCount) {
    report_error("MissionsManager", "SelectLevel(", index, ") is not a mission; nothing selected");
    return;
  }
  set_visible(PlayButton, true);
  Runtime::current().store().set_int("SelectedLevel", index);
  ShowHover();
}

// From page 1 this opens page 0 and hides the previous arrow, since no page is left before it. On
// page 0 the page itself is switched off and not reopened here.
void MissionsManager::PreviousLevels() {
  play_click();
  set_page_active(counter, false);
  if (counter != 0) {
    --counter;
    open_page(counter);
    if (counter <= 0) {
      set_visible(PrevLevelsButton, false);
    }
  } else {
    set_visible(PrevLevelsButton, false);
  }
  if (counter < page_count() - 1) {
    set_visible(NextLevelsButton, true);
  }
}

// With 20 pages, going from 18 to 19 hides the next arrow. On the last page nothing moves, and an
// empty list counts as being at the end because page_count() - 1 is then -1.
void MissionsManager::NextLevels() {
  play_click();
  if (counter < page_count() - 1) {
    set_page_active(counter, false);
    ++counter;
    open_page(counter);
  }
  if (counter >= page_count() - 1) {
    set_visible(NextLevelsButton, false);
  }
  if (counter >= 1) {
    set_visible(PrevLevelsButton, true);
  }
}

// The chosen mission isn't passed along with the scene name; it stays in the store as
// SelectedLevel.
void MissionsManager::GoToGameplay() {
  play_click();
  // The ad is only asked for: the scene change never waits for it.
  if (AdsManager::instance) {
    AdsManager::instance->ShowInterstitialAd();
  }
  if (!LoadingManager::instance) {
    report_error("MissionsManager", "no loading manager in this scene; cannot open Gameplay");
    return;
  }
  LoadingManager::instance->LoadScene("Gameplay");
}

void MissionsManager::BackToGarage() {
  play_click();
  if (!LoadingManager::instance) {
    report_error("MissionsManager", "no loading manager in this scene; cannot open Garage");
    return;
  }
  LoadingManager::instance->LoadScene("Garage");
}

void MissionsManager::WatchVideo() {}

void MissionsManager::play_click() const {
  if (ClickSound) {
    ClickSound->play();
  }
}

// The pointer refers into missionparent, so it must not be kept across a change to that list.
MissionsManager::MissionParent* MissionsManager::page(std::int32_t index) {
  if (index < 0 || index >= page_count()) {
    return nullptr;
  }
  return &missionparent[static_cast<std::size_t>(index)];
}

void MissionsManager::set_page_active(std::int32_t index, bool active) {
  if (MissionParent* p = page(index)) {
    set_visible(p->MissionsParent, active);
  }
}

void MissionsManager::open_page(std::int32_t index) {
  MissionParent* p = page(index);
  if (p == nullptr) {
    return;
  }
  // CheckMissions leaves the buttons of other pages inactive, so each must be switched on along
  // with its page. Locked ones appear too, but remain unpressable.
  for (const Ref<SceneObject>& mission : p->Missions) {
    set_visible(mission, true);
  }
  set_visible(p->MissionsParent, true);
}

// Only a running pulse is touched, so calling this for every mission leaves the colours of buttons
// that were not pulsing as they are.
void MissionsManager::stop_pulse(SceneObject& mission) {
  if (auto* pulse = mission.get_component<Animator>(); pulse != nullptr && pulse->enabled()) {
    pulse->set_enabled(false);
    if (auto* button = mission.get_component<Button>()) {
      button->normal_color = Color::white();
    }
  }
}

// Empty references are ignored, which lets callers pass optional scene fields and list entries
// unchecked.
void MissionsManager::set_visible(const Ref<SceneObject>& object, bool visible) {
  if (object) {
    object->set_active(visible);
  }
}

}  // namespace tr
