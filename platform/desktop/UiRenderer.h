#pragma once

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
// Vertices are batched; a batch ends where the texture or the clip changes.
class UiRenderer {
 public:
  UiRenderer(GlTextureCache& textures, std::unique_ptr<FontFace> font);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  [[nodiscard]] bool ok() const { return ok_; }
  void render(Runtime& runtime, int width, int height, const AdsOverlay& overlay, UiFrameStats& stats);

 private:
  struct Vertex {
    float x, y, u, v, r, g, b, a;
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
  void text(std::string_view text, const Rect& rect, float pixel_size, const Color& color, TextAlignment alignment);
  [[nodiscard]] Atlas* atlas(int pixel_size);

  void draw_elements(Runtime& runtime);
  void draw_immediate(Runtime& runtime);
  void draw_toast(Runtime& runtime);
  void draw_ads(Runtime& runtime, const AdsOverlay& overlay);

  GlTextureCache& textures_;
  std::unique_ptr<FontFace> font_;
  bool ok_ = false;
  GlProgram program_;
  GlVertexArray vao_;
  GlBuffer buffer_;
  glapi::Int screen_uniform_ = -1;
  glapi::Int mode_uniform_ = -1;
  std::map<int, Atlas> atlases_;
  std::vector<Vertex> vertices_;
  glapi::Uint texture_ = 0;
  bool coverage_ = false;
  Rect clip_;
  bool clipping_ = false;
  int width_ = 0;
  int height_ = 0;
  float unit_ = 1.0F;  // screen pixels per reference pixel of a 1280 x 720 layout
  UiFrameStats* stats_ = nullptr;
};

}  // namespace tr
