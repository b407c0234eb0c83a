#include "platform/desktop/WindowPresenter.h"

#include <GL/glcorearb.h>

#include <chrono>

namespace tr {

void WindowPresenter::present(glapi::Uint picture, int width, int height, glapi::Sync drawn) {
  wait_for(drawn);
  if (!source_) {
    source_ = make_framebuffer();
  }
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, source_.id());
  gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture, 0);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl.Viewport(0, 0, width, height);
  gl.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // The picture is let go, so that a texture the drawing context frees is not kept.
  gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  swap_window();
}

void WindowPresenter::swap(glapi::Sync drawn) {
  wait_for(drawn);
  swap_window();
}

void WindowPresenter::wait_for(glapi::Sync drawn) {
  if (drawn != nullptr) {
    (void)gl.ClientWaitSync(drawn, 0, GL_TIMEOUT_IGNORED);
    gl.DeleteSync(drawn);
  }
}

void WindowPresenter::swap_window() {
  if (window_.swaps_wait_for_refresh(Window::Context::Presenting)) {
    // The copy is finished first, so that what the swap takes is the display's wait.
    gl.Finish();
    const auto start = std::chrono::steady_clock::now();
    window_.swap();
    refresh_wait_seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } else {
    window_.swap();
  }
  ++presented_;
}

}  // namespace tr
