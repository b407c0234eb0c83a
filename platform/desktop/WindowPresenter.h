#pragma once

#include <atomic>

#include "platform/desktop/GlFunctions.h"
#include "platform/desktop/GlObjects.h"
#include "platform/desktop/Window.h"

namespace tr {

// Puts the pictures another context draws onto the window, on a context and a thread of
// its own: the swap waits for the GL to finish the copy (and, with vsync, for the
// display), and the next frame is drawn meanwhile. Made, used and destroyed where the
// window's presenting context is current.
class WindowPresenter {
 public:
  explicit WindowPresenter(Window& window) : window_(window) {}

  // Waits for `drawn` (a fence the drawing context set after the picture and flushed),
  // which it deletes; then copies `picture`, a texture of width × height, onto the
  // window and swaps.
  void present(glapi::Uint picture, int width, int height, glapi::Sync drawn);
  // Waits for `drawn` as present() does, then swaps: for a picture drawn straight into
  // the window's back buffer.
  void swap(glapi::Sync drawn);
  // Frames presented so far.
  [[nodiscard]] long presented() const { return presented_; }
  // Seconds the last swap waited for the display's refresh (0 where swaps do not wait);
  // may be read from another thread.
  [[nodiscard]] double refresh_wait_seconds() const { return refresh_wait_seconds_.load(); }

 private:
  static void wait_for(glapi::Sync drawn);
  void swap_window();

  Window& window_;
  GlFramebuffer source_;  // reads the picture
  long presented_ = 0;
  std::atomic<double> refresh_wait_seconds_{0.0};
};

}  // namespace tr
