#pragma once

#include <cstddef>
#include <vector>

#include "platform/render/RenderSettings.h"

namespace tr {

// Holds the frame budget at the quality level the player chose: when frames stay over
// it, the level gives up its costliest features one at a time (the edge filter, a
// smaller shadow map, less resolution, a shorter shadowed and drawn distance, fewer
// point lights), never below the level's floor, and takes them back one at a time
// when frames have room again. The stored level is untouched; the settings show it
// as "<level> (adapted)" while a step is in force.
//
// Fed one frame time per frame; it decides on whole windows of frames, so nothing
// here reads a clock.
class AdaptiveQuality {
 public:
  static constexpr double kBudget = 1.0 / 60.0 + 0.0001;  // 16.7 ms
  // Frames per decision to step down: a third of them over budget steps down.
  static constexpr int kDownWindow = 30;
  // A longer window for frames that go over budget now and then rather than in a run:
  // more than one in kSteadyShare of them over budget steps down too, so the level
  // does not settle where a few frames in every hundred are late.
  static constexpr int kSteadyWindow = 300;
  static constexpr int kSteadyShare = 40;
  // Frames in a row well within budget (kRoom of it) before stepping back up;
  // doubled each time a step up has to be taken back soon after, up to kMaxUpWindow.
  static constexpr int kUpWindow = 180;
  static constexpr int kMaxUpWindow = 1920;
  static constexpr double kRoom = 0.7;

  // The level `index` with its first `steps` features given up, toward its floor.
  [[nodiscard]] static QualityLevel adapted(int index, int steps);
  // How many features level `index` can give up before it reaches its floor.
  [[nodiscard]] static int step_count(int index);
  // The lowest level `index` may be adapted down to.
  [[nodiscard]] static int floor_of(int index);

  // Starts over at level `index` (the player chose one, or a scene set it).
  void reset(int index);
  // One frame of `seconds`; true when the steps in force changed.
  bool add_frame(double seconds);

  [[nodiscard]] int level() const { return level_; }
  [[nodiscard]] int steps() const { return steps_; }
  [[nodiscard]] bool adapted() const { return steps_ > 0; }
  [[nodiscard]] QualityLevel quality() const { return adapted(level_, steps_); }

 private:
  void start_windows();

  int level_ = -1;
  int steps_ = 0;
  int frames_ = 0;         // in the current down window
  int over_ = 0;           // of them, over budget
  int steady_frames_ = 0;  // in the current steady window
  int steady_over_ = 0;    // of them, over budget
  int roomy_ = 0;          // frames in a row within kRoom of the budget
  int up_window_ = kUpWindow;
  int since_up_ = -1;  // frames since the last step up; -1: none pending
};

}  // namespace tr
