#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/desktop/FontAtlas.h"
#include "platform/desktop/GlTextureCache.h"
#include "platform/desktop/PngFile.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/input/AdsOverlay.h"

namespace tr {

// The desktop's renderer, hooked into the frame as the last system: its render()
// works out the loaded scene from the active camera and the UI above it, hand_over()
// passes that frame on, and draw() draws it into the window's back buffer (or the
// picture that stands for it, see SceneRenderer::set_window_offscreen), which the
// front-end then presents. draw() may run on a thread of its own, the GL's, while the
// game's next frame runs and render() prepares it; render() itself calls the GL only to
// upload textures, on a context that shares them. Everything else (creation, draw(),
// finish(), read_pixels(), release_gl(), destruction) runs on the GL's thread.
class GlRenderer final : public System {
 public:
  struct FrameStats {
    int draw_calls = 0;
    SceneFrameStats scene;
    UiFrameStats ui;
    double prepare_seconds = 0.0;  // spent in render(), inside the runtime's frame
    double cpu_seconds = 0.0;      // in render() and draw(), GL submission included
    double ui_seconds = 0.0;       // handing the UI to the GL, when draw() does (not held)
  };

  // Null, with the reason in `error`, when the renderer's programs cannot be built.
  [[nodiscard]] static std::shared_ptr<GlRenderer> create(std::unique_ptr<FontFace> font, std::string& error);
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;
  ~GlRenderer() override;

  // The window's drawable size in pixels (high-DPI screens have more than points).
  void set_drawable_size(int width, int height);
  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  // The ads overlay whose pressed close button the panel shows.
  void set_ads_overlay(const AdsOverlay* overlay) { overlay_ = overlay; }
  // Skips drawing (frames of a headless stretch); render() then does nothing.
  void set_enabled(bool enabled) { enabled_ = enabled; }
  // Called at the start of every render(), after the frame's game logic: what the
  // command line holds for a run (its quality level) is put back there, so a scene
  // that applies the profile's settings as it starts does not draw one frame with them.
  void set_before_render(std::function<void(Runtime&)> before) { before_render_ = std::move(before); }

  // The runtime's rendering step: works out the frame (the scene's walk, culling,
  // grouping, the UI's recording) without drawing it, so the GL can draw the frame
  // before while this is done. A skipped frame (below) prepares nothing.
  void render(Runtime& runtime) override;
  // Makes the prepared frame the one draw() draws; false when there is none (skipped,
  // or the renderer is off). Never while draw() runs. Publishes the frame draw() drew
  // last as last_frame().
  bool hand_over();
  // Hands the frame handed over to the GL; false when there was none. `before_pass`
  // runs between its shadow map and its 3D pass (see SceneRenderer::draw).
  bool draw(const std::function<void()>& before_pass = {});
  // Makes the frame draw() drew last the one last_frame() gives, once draw() is done.
  void publish() { last_ = drawn_; }
  // Counts the textures render() has uploaded so far (see GlTextureCache::uploads).
  [[nodiscard]] std::uint64_t uploads() const;
  // The texture cache, whose uploads may wait for the frame being drawn.
  [[nodiscard]] GlTextureCache* textures() { return textures_.get(); }
  // Completes the drawn frame in the back buffer, when draw() left the window's part
  // of it (a 3D pass drawn into a target of its own, and the UI over it) for later:
  // the front-end calls it just before it presents the frame or reads it back. It
  // draws onto the window itself, even where a picture stands for the window.
  void finish();
  // draw() left the frame for finish().
  [[nodiscard]] bool unfinished() const { return unfinished_; }
  // In the play loop: a frame whose picture would be the same as the last one's (the
  // scene draws only a clear, of the same colour, and the UI is the same vertex for
  // vertex, at the same size) is not drawn, and skipped() tells the front-end not to
  // present it. Off by default: a screenshot or the bench draws every frame.
  void set_skip_unchanged(bool skip) { skip_unchanged_ = skip; }
  [[nodiscard]] bool skipped() const { return skipped_; }
  // The next frame is drawn whatever it shows (the window was uncovered or resized).
  void redraw() { drawn_plain_ = false; }
  // Frees every GL object now, while the context exists; the renderer draws nothing
  // afterwards. The runtime may hold the renderer past its window.
  void release_gl();
  // The last frame drawn and published: its preparation's figures and its drawing's.
  [[nodiscard]] const FrameStats& last_frame() const { return last_; }
  // The last render()'s time, that frame's preparation.
  [[nodiscard]] double prepare_seconds() const { return prepared_stats_.prepare_seconds; }

  // The window's pixels as the last render() left them: RGBA, rows top first.
  [[nodiscard]] std::vector<std::uint8_t> read_pixels() const;

  [[nodiscard]] SceneRenderer& scene() { return *scene_; }

 private:
  GlRenderer() = default;

  std::unique_ptr<GlTextureCache> textures_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<UiRenderer> ui_;
  const AdsOverlay* overlay_ = nullptr;
  AdsOverlay no_overlay_;
  int width_ = 1;
  int height_ = 1;
  bool enabled_ = true;
  std::function<void(Runtime&)> before_render_;
  bool skip_unchanged_ = false;
  bool skipped_ = false;
  bool prepared_ = false;     // render() left a frame for hand_over()
  bool handed_over_ = false;  // hand_over() left one for draw()
  bool unfinished_ = false;   // see finish()
  bool on_window_ = false;    // the last frame was finished onto the window itself
  bool drawn_plain_ = false;  // the last frame drawn was a plain clear, of drawn_clear_
  Color drawn_clear_;
  FrameStats prepared_stats_;  // render()'s
  FrameStats drawn_;           // draw()'s: the handed-over frame's
  FrameStats last_;
};

}  // namespace tr
