#pragma once

#include <string>

#include "platform/core/Reflection.h"
#include "platform/ui/Slider.h"

namespace tr {

// One per scene that can leave for another: shows the loading panel, waits five
// seconds and then loads the requested scene in the background with a progress bar.
class LoadingManager final : public ComponentOf<LoadingManager> {
 public:
  static void describe(Describe<LoadingManager>& d);
  static Instance<LoadingManager> instance;

  bool loadScene = false;
  std::string SceneName;
  Ref<SceneObject> LoadingPanel;
  Ref<Slider> sliderBar;
  bool loading = false;

  void on_start() override;
  void on_frame() override;

  void LoadScene(std::string Scene);
  Routine wait();
  Routine progress(std::string scene);
};

}  // namespace tr
