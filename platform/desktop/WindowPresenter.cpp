/*
 * Waits for a picture's fence, copies the picture to the window's back buffer where it is not
 * already there, and swaps. Both ways end in swap_window(), which stores the refresh wait and
 * counts the frame.
 */
#include "platform/desktop/WindowPresenter.h"

#include <GL/glcorearb.h>

namespace tr {

void WindowPresenter::present(glapi::Uint picture, int width, int height, glapi::Sync drawn) {
  wait_for(drawn);
  // Framebuffer objects are not shared between contexts, so this one is made on first use, with
  // the presenting context current.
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
  // A null fence means there is nothing to wait for.
  if (drawn != nullptr) {
    (void)gl.ClientWaitSync(drawn, 0, GL_TIMEOUT_IGNORED);
    gl.DeleteSync(drawn);
  }
}

void WindowPresenter::swap_window() {
  refresh_wait_seconds_ = window_.swap_timing_refresh(Window::Context::Presenting);
  ++presented_;
}

}  // namespace tr
