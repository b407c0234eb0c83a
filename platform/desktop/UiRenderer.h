#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/desktop/FontAtlas.h"
#include "platform/desktop/GlObjects.h"
#include "platform/desktop/GlTextureCache.h"
#include "platform/input/AdsOverlay.h"
#include "platform/render/Rect.h"
#include "platform/ui/Text.h"

namespace tr {

struct UiFrameStats {
  int draw_calls = 0;
  int quads = 0;
  int glyphs = 0;
};

// Draws the UI over the window: the UI system's draw list (images with their tint,
// fill and button look, raw images, sliders, texts), the immediate-mode buttons, the
// toast, and the house ads' banner and full-screen panel on top of everything.
// Vertices are batched; a batch ends where the texture or the clip changes. A frame is
// first recorded (record: no drawing), then handed over (hand_over) and drawn (submit),
// so the caller can tell an unchanged picture (same_as_last) and skip drawing it, and
// can draw a frame's UI after the next frame has been recorded.
class UiRenderer {
 public:
  UiRenderer(GlTextureCache& textures, std::unique_ptr<FontFace> font);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  [[nodiscard]] bool ok() const { return ok_; }
  // Builds the frame's batches without drawing.
  void record(Runtime& runtime, int width, int height, const AdsOverlay& overlay);
  // Makes what record() built the recording submit() draws and same_as_last compares
  // to; `stats` says what it holds and how many draws it takes.
  void hand_over(UiFrameStats& stats);
  // Drops what record() built, for a frame that is not drawn (the same as the last).
  void discard_recording() {
    quads_ = 0;
    glyphs_ = 0;
  }
  // Draws the recording last handed over: upload(), then draw_uploaded().
  void submit(glapi::Uint framebuffer = 0);
  // Hands the recording last handed over to the GL without drawing it, so the next
  // hand_over() may come before draw_uploaded() draws it (over a held 3D picture).
  void upload();
  // Over the picture in `framebuffer` (0: the window).
  void draw_uploaded(glapi::Uint framebuffer = 0);
  // Font atlases made so far (each one a texture upload).
  [[nodiscard]] std::size_t atlas_count() const { return atlases_.size(); }
  // True when the recorded frame is the same, vertex for vertex, as the one last
  // handed over.
  [[nodiscard]] bool same_as_last() const;

 private:
  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };
  struct Batch {
    glapi::Uint texture = 0;
    bool coverage = false;
    bool clipping = false;
    Rect clip;
    std::size_t first = 0;
    std::size_t count = 0;
    bool operator==(const Batch&) const = default;
  };
  struct Atlas {
    std::unique_ptr<FontAtlas> atlas;
    GlTexture texture;
  };

  // Batching.
  void use(glapi::Uint texture, bool coverage);
  void clip(const Rect& rect);
  void flush();
  void triangle(const Vertex& a, const Vertex& b, const Vertex& c);
  void quad(const Rect& rect, const Rect& uv, const Color& color);
  void fan(const std::vector<Vec2>& points, const std::vector<Vec2>& uvs, const Color& color);
  void rounded(const Rect& rect, float radius, const Color& color);
  void solid(const Rect& rect, const Color& color);
  // Readies the batch for a flat-coloured shape and returns the texture coordinates it
  // takes: the bound glyph atlas's solid patch, or else the white texture in the flat
  // program.
  [[nodiscard]] Rect use_flat();
  void text(std::string_view text, const Rect& rect, float pixel_size, const Color& color, TextAlignment alignment);
  [[nodiscard]] Atlas* atlas(int pixel_size);

  void draw_elements(Runtime& runtime);
  void draw_immediate(Runtime& runtime);
  void draw_toast(Runtime& runtime);
  void draw_ads(Runtime& runtime, const AdsOverlay& overlay);

  GlTextureCache& textures_;
  std::unique_ptr<FontFace> font_;
  bool ok_ = false;
  // The batches' programs (see kFragment): flat colour, tinted texture, glyph coverage.
  static constexpr std::size_t kFlat = 0;
  static constexpr std::size_t kTinted = 1;
  static constexpr std::size_t kCoverage = 2;
  static constexpr std::size_t kPrograms = 3;
  std::array<GlProgram, kPrograms> programs_;
  std::array<glapi::Int, kPrograms> screen_uniforms_{-1, -1, -1};
  GlVertexArray vao_;
  GlBuffer buffer_;
  std::map<int, Atlas> atlases_;
  std::vector<Vertex> vertices_;  // the batch being built
  std::vector<Vertex> frame_vertices_;
  std::vector<Batch> batches_;
  std::vector<Vertex> last_vertices_;
  std::vector<Batch> last_batches_;
  int last_width_ = 0;
  int last_height_ = 0;
  std::vector<Batch> uploaded_batches_;  // what upload() gave the GL, at this size:
  int uploaded_width_ = 0;
  int uploaded_height_ = 0;
  int quads_ = 0;  // counted while recording, for the stats
  int glyphs_ = 0;
  glapi::Uint texture_ = 0;
  bool coverage_ = false;
  bool solid_ = false;  // the bound glyph atlas has a fully covered patch, at solid_uv_
  Vec2 solid_uv_{0.0F};
  Rect clip_;
  bool clipping_ = false;
  int width_ = 0;
  int height_ = 0;
  float unit_ = 1.0F;  // screen pixels per reference pixel of a 1280 x 720 layout
};

}  // namespace tr
