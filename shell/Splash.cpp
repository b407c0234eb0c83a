/*
 * Runs the start-up sequence: on_start launches a timed wait, the wait raises a flag, and on_frame
 * answers the flag by starting the scene load. The load itself is followed by a free routine that
 * needs no Splash and can drive any bar and text.
 */
#include "shell/Splash.h"

#include <algorithm>
#include <charconv>

#include "platform/core/Runtime.h"

namespace tr {

void Splash::describe(Describe<Splash>& d) {
  d.name("Splash");
  d.field("loadScene", &Splash::loadScene);
  d.field("LoadingSceneName", &Splash::LoadingSceneName);
  d.field("loadingText", &Splash::loadingText);
  d.field("sliderBar", &Splash::sliderBar);
  d.field("loading", &Splash::loading);
}

std::string percent_text(float p) {
  char buffer[32];
  const float value = p * 100.0F;
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
  return text + "%";
}

// A progress of 0.45 fills half the bar, and anything from 0.9 up is held at full.
float bar_fill(float load_progress) { return std::clamp(load_progress / 0.9F, 0.0F, 1.0F); }

void Splash::on_start() {
  Runtime& runtime = Runtime::current();
  // Every launch begins with sound on.
  runtime.store().set_int("GameSound", 0);
  runtime.globals().screen_sleep_timeout = -1;
  start_routine(wait());
}

Routine Splash::wait() {
  co_await wait_seconds(2.0);
  loading = true;
}

// loadScene acts as a latch: loading stays true after the wait, so without it a new load would
// start on each frame.
void Splash::on_frame() {
  if (loading && !loadScene) {
    loadScene = true;
    if (sliderBar) {
      sliderBar->object().set_active(true);
    }
    start_routine(progress(LoadingSceneName));
  }
}

Routine Splash::progress(std::string scene) { return follow_scene_load(std::move(scene), sliderBar, loadingText); }

// The parameters are taken by value because the routine is suspended between frames and must own
// what it still uses after the caller has returned.
Routine follow_scene_load(std::string scene, Ref<Slider> bar, Ref<Text> percent) {
  std::shared_ptr<SceneLoad> load = Runtime::current().load_scene_in_background(scene);
  if (load == nullptr) {
    co_return;
  }
  while (!load->done()) {
    const float p = bar_fill(load->progress());
    if (bar) {
      bar->set_value(p);
    }
    if (percent) {
      percent->text = percent_text(p);
    }
    co_await next_frame();
  }
}

}  // namespace tr
