/*
 * Hides the dots at start, then one routine lights them in list order.
 */
#include "shell/LoadingImage.h"

namespace tr {

void LoadingImage::describe(Describe<LoadingImage>& d) {
  d.name("LoadingImage");
  d.field("Dots", &LoadingImage::Dots);
}

void LoadingImage::on_start() {
  for (auto& dot : Dots) {
    if (dot) {
      dot->set_active(false);
    }
  }
  start_routine(dots());
}

Routine LoadingImage::dots() {
  std::size_t i = 0;
  // An empty list ends the routine at once; an unset entry still takes its half second.
  while (i < Dots.size()) {
    if (Dots[i]) {
      Dots[i]->set_active(true);
    }
    co_await wait_seconds(0.5);
    if (i + 1 == Dots.size()) {
      for (auto& dot : Dots) {
        if (dot) {
          dot->set_active(false);
        }
      }
      i = 0;
    } else {
      ++i;
    }
  }
}

}  // namespace tr
