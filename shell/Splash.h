#pragma once

#include <string>

#include "platform/core/Reflection.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace tr {

// The start-up screen: resets the sound choice, keeps the screen awake, waits two
// seconds and then loads the first real scene in the background while a bar and a
// percentage fill.
class Splash final : public ComponentOf<Splash> {
 public:
  static void describe(Describe<Splash>& d);

  bool loadScene = false;
  std::string LoadingSceneName;
  Ref<Text> loadingText;
  Ref<Slider> sliderBar;
  bool loading = false;

  void on_start() override;
  void on_frame() override;

  Routine wait();
  Routine progress(std::string scene);
};

// p × 100 in the shortest decimal form that reads back as the same float, then "%".
[[nodiscard]] std::string percent_text(float p);
// A background load's progress as the loading bars show it: full at 0.9.
[[nodiscard]] float bar_fill(float load_progress);
// Starts loading `scene` in the background and, each frame until it is done, fills
// `bar` and (when given) writes the percentage into `percent`. Ends at once when the
// scene is not part of the game, leaving the bar as it is.
Routine follow_scene_load(std::string scene, Ref<Slider> bar, Ref<Text> percent);

}  // namespace tr
