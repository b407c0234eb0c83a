/*
 * Takes a frame through separate steps: render() prepares it from the runtime, hand_over() passes
 * it to the drawing side, draw() gives it to the GL, and finish() completes a picture that draw()
 * had to leave open. The flags prepared_, handed_over_ and unfinished_ link the steps, each being
 * set by one and consumed by a later one. Statistics exist twice, in prepared_stats_ and drawn_,
 * so that the next frame can be prepared while the last is drawn. The scene and UI renderers share
 * one texture cache, which is made before them and released after them.
 */
#include "platform/desktop/GlRenderer.h"

#include <GL/glcorearb.h>

#include <chrono>
#include <cstring>

#include "platform/core/Elapsed.h"

namespace tr {

// Needs a current context with its entry points loaded, since the renderers' shader programs are
// built here. On failure it returns null and fills error; the half-built renderer is destroyed on
// the way out, and the font is used up as well.
std::shared_ptr<GlRenderer> GlRenderer::create(std::unique_ptr<FontFace> font, std::string& error) {
  std::shared_ptr<GlRenderer> renderer(new GlRenderer());
  renderer->textures_ = std::make_unique<GlTextureCache>();
  renderer->scene_ = std::make_unique<SceneRenderer>(*renderer->textures_);
  renderer->ui_ = std::make_unique<UiRenderer>(*renderer->textures_, std::move(font));
  if (!renderer->scene_->ok() || !renderer->ui_->ok()) {
    error = "the renderer's shader programs do not build on this GL (see the log)";
    return nullptr;
  }
  return renderer;
}

GlRenderer::~GlRenderer() = default;

// Sizes are kept at 1 or more, so a window reported as 0 by 0 becomes 1 by 1 and later code never
// works with an empty picture.
void GlRenderer::set_drawable_size(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

// Frees the GL side early, while the renderer object itself may live on in other shared pointers.
// The UI and the scene go before the texture cache they were given by reference. Afterwards
// render() returns early on the null scene, and finish() has nothing left to do.
void GlRenderer::release_gl() {
  unfinished_ = false;
  ui_.reset();
  scene_.reset();
  textures_.reset();
}

void GlRenderer::render(Runtime& runtime) {
  // Cleared before the early return, so that a disabled or released renderer leaves nothing for
  // hand_over() to pass on.
  prepared_ = false;
  if (!enabled_ || scene_ == nullptr) {
    return;
  }
  // Called before the clock starts, so the hook's time is not counted as preparation.
  if (before_render_) {
    before_render_(runtime);
  }
  const auto start = std::chrono::steady_clock::now();
  FrameStats stats;
  skipped_ = false;
  if (skip_unchanged_) {
    Color clear;
    // The scene is collected first without being prepared, so that the work of preparing it is
    // saved if the frame turns out to be skipped.
    const bool plain = scene_->collect_plain(runtime, clear);
    ui_->record(runtime, width_, height_, overlay_ != nullptr ? *overlay_ : no_overlay_);
    // A frame is skipped when it and the last one prepared are both plain, their clear colours are
    // equal and the UI recorded the same content. A still menu meets this from its second frame
    // on; after a frame that was not plain, drawn_plain_ is false and the menu is drawn once.
    skipped_ = plain && drawn_plain_ && clear == drawn_clear_ && ui_->same_as_last();
    if (skipped_) {
      ui_->discard_recording();
    } else {
      scene_->prepare_collected(runtime, width_, height_, stats.scene);
      drawn_plain_ = plain;
      drawn_clear_ = clear;
    }
  } else {
    scene_->prepare(runtime, width_, height_, stats.scene);
    ui_->record(runtime, width_, height_, overlay_ != nullptr ? *overlay_ : no_overlay_);
    // Nothing was compared on this path, so the remembered frame counts as not plain. If skipping
    // is turned on later, its first frame is then drawn rather than matched against an outdated
    // clear colour.
    drawn_plain_ = false;
  }
  stats.prepare_seconds = seconds_since(start);
  stats.cpu_seconds = stats.prepare_seconds;  // draw() adds its own
  prepared_stats_ = stats;
  // A skipped frame is not handed over, and the picture drawn before it stands.
  prepared_ = !skipped_;
}

// Must run while no draw() is under way, as it replaces what draw() reads. The result is false
// when render() prepared nothing or skipped the frame; the texture cache is still collected then.
bool GlRenderer::hand_over() {
  publish();
  // No frame is being drawn now: GL copies of textures freed a while ago can go.
  if (textures_ != nullptr) {
    textures_->collect();
  }
  if (!prepared_) {
    return false;
  }
  // Cleared so that a second call without a new render() does not hand the same frame over again.
  prepared_ = false;
  scene_->hand_over();
  // Copied rather than shared: draw() goes on adding to drawn_ while the next render() fills
  // prepared_stats_.
  drawn_ = prepared_stats_;
  ui_->hand_over(drawn_.ui);
  handed_over_ = true;
  return true;
}

// Draws a handed-over frame once; a further call returns false until hand_over() supplies another.
// before_pass is passed on to the scene's draw.
bool GlRenderer::draw(const std::function<void()>& before_pass) {
  if (!handed_over_) {
    return false;
  }
  handed_over_ = false;
  const auto start = std::chrono::steady_clock::now();
  FrameStats& stats = drawn_;
  scene_->draw(stats.scene, before_pass);
  // The UI goes over the 3D pass's picture; when that waits for finish(), so does the
  // UI, given to the GL now so that the next frame's may be handed over meanwhile.
  unfinished_ = scene_->unfinished();
  // The new picture is not in the window's own framebuffer yet, so read_pixels() looks in the
  // scene's until finish() says otherwise.
  on_window_ = false;
  if (unfinished_) {
    ui_->upload();
  } else {
    const auto ui_start = std::chrono::steady_clock::now();
    ui_->submit(scene_->window_framebuffer());
    // The frame goes to the GL's rasteriser threads now rather than with whatever comes next.
    gl.Flush();
    stats.ui_seconds = seconds_since(ui_start);
  }
  stats.draw_calls = stats.scene.draw_calls + stats.ui.draw_calls;
  // Adds two separate stretches of work and leaves out the gap between them: 2 ms of preparing and
  // 3 ms of drawing give 5 ms, however long the frame waited to be drawn. Time spent in finish()
  // is not included.
  stats.cpu_seconds = stats.prepare_seconds + seconds_since(start);
  return true;
}

// Does nothing unless draw() left the picture open, so it may be called after any frame.
void GlRenderer::finish() {
  if (unfinished_ && scene_ != nullptr && ui_ != nullptr) {
    scene_->finish();
    // The UI comes after the scene because it lies on top of it. Framebuffer 0 is the window's
    // own, which is why read_pixels() reads from there from now on.
    ui_->draw_uploaded(0);
    on_window_ = true;
  }
  unfinished_ = false;
}

// Sums the cache's uploads and the UI's atlas count into one number; a part that has been released
// counts as 0.
std::uint64_t GlRenderer::uploads() const {
  return (textures_ != nullptr ? textures_->uploads() : 0) + (ui_ != nullptr ? ui_->atlas_count() : 0);
}

// Reads the current picture with the drawing context current. The GL must complete the drawing
// before it can return pixels, so this waits for it. It has to come before the buffers are
// swapped, as the back buffer's content is undefined afterwards.
std::vector<std::uint8_t> GlRenderer::read_pixels() const {
  const auto row = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> bottom_up(row * static_cast<std::size_t>(height_));
  const glapi::Uint framebuffer = scene_ != nullptr && !on_window_ ? scene_->window_framebuffer() : 0;
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  // The read buffer is a setting of the bound framebuffer, so this follows the bind. Framebuffer
  // objects have colour attachments, while the window's has a back buffer, and naming the wrong
  // sort is a GL error.
  gl.ReadBuffer(framebuffer != 0 ? GL_COLOR_ATTACHMENT0 : GL_BACK);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  std::vector<std::uint8_t> top_down(bottom_up.size());
  // The GL's first row is the bottom one, so the rows are copied in reverse: with a height of 3,
  // rows 0, 1 and 2 come from rows 2, 1 and 0.
  for (int y = 0; y < height_; ++y) {
    std::memcpy(top_down.data() + static_cast<std::size_t>(y) * row,
                bottom_up.data() + static_cast<std::size_t>(height_ - 1 - y) * row, row);
  }
  // The window's alpha means nothing; a screenshot is opaque.
  for (std::size_t i = 3; i < top_down.size(); i += 4) {
    top_down[i] = 255;
  }
  return top_down;
}

}  // namespace tr
