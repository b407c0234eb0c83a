/*
 * Carries a scene change through stages: LoadScene stores the name and starts the wait, the wait
 * raises `loading`, and on_frame sees that flag and starts the load with the stored name.
 */
#include "shell/LoadingManager.h"

#include "platform/core/Runtime.h"
#include "shell/Splash.h"

namespace tr {

Instance<LoadingManager> LoadingManager::instance;

void LoadingManager::describe(Describe<LoadingManager>& d) {
  d.name("LoadingManager");
  d.field("loadScene", &LoadingManager::loadScene);
  d.field("SceneName", &LoadingManager::SceneName);
  d.field("LoadingPanel", &LoadingManager::LoadingPanel);
  d.field("sliderBar", &LoadingManager::sliderBar);
  d.field("loading", &LoadingManager::loading);
  d.handler("LoadScene", &LoadingManager::LoadScene);
}

void LoadingManager::on_start() { instance = this; }

void LoadingManager::LoadScene(std::string Scene) {
  Runtime& runtime = Runtime::current();
  SceneName = std::move(Scene);
  runtime.set_time_scale(1.0);
  // A nonzero GameSound pauses the listener, so the stored value means muted, not sound on.
  runtime.globals().audio_listener_paused = runtime.store().get_int("GameSound") != 0;
  if (LoadingPanel) {
    LoadingPanel->set_active(true);
  }
  start_routine(wait());
}

Routine LoadingManager::wait() {
  co_await wait_seconds(5.0);
  loading = true;
}

void LoadingManager::on_frame() {
  // loadScene stays set afterwards, so later frames do not start the load again. SceneName is read
  // here, after the wait.
  if (loading && !loadScene) {
    loadScene = true;
    if (sliderBar) {
      sliderBar->object().set_active(true);
    }
    start_routine(progress(SceneName));
  }
}

Routine LoadingManager::progress(std::string scene) {
  // The loading panel has a bar only, no percentage.
  return follow_scene_load(std::move(scene), sliderBar, nullptr);
}

}  // namespace tr
