#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/render/DecalPainter.h"
#include "platform/render/Rect.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureProjector.h"

namespace tr {

// Paints the vehicle body with a brush in the garage. It sits on the camera's object:
// every frame it aims the brush projector (`Brush`) from the camera through the
// pointer, so the player sees the stamp on the body, and while the pointer is pressed
// (or held, in continuous mode) it stamps the brush in the paint colour into the
// body's texture through the decal painter, or in erase mode restores the unpainted
// texture under it. E toggles erase, F continuous mode, R a random angle per stamp;
// holding Space moves painting to the normal map for good.
//
// The stroke of a frame uses the colour from before that frame's picker update, and
// the first held frame sets the colour from the untouched picker (RR 1, HH 1: white),
// so before the player touches the picker the first stroke is red and later ones white.
//
// Its colour picker is two fixed screen rectangles (x, y, width, height in pixels from
// the top-left corner): a saturation/brightness square and a hue bar beside it. A
// pointer at p (pixels from the bottom-left corner) is tested at q = (p.x, Y) with
// Y = p.y - screen height + 2 × square.y + square.height: the pointer's height
// reflected into the picker's frame, growing upwards. The functions below are that
// arithmetic; the component applies them while the pointer is held.
class BrushPaint final : public ComponentOf<BrushPaint> {
 public:
  static void describe(Describe<BrushPaint>& d);

  // A texture handed over by another screen before the painter's scene starts, for the
  // painter to put on the body when it starts; empty: the body keeps its own texture.
  // A weak reference: it reads empty once the texture has been freed.
  static Ref<Texture> paintedTexture;

  // The picker's layout as the painter sets it at start.
  // Rect::contains is the picker's test: x <= q.x < x + width, y <= q.y < y + height.
  static constexpr Rect kSquare{20.0F, 20.0F, 100.0F, 100.0F};
  static constexpr Rect kHueBar{kSquare.x + kSquare.width + 12.0F, kSquare.y, 20.0F, kSquare.height};

  // The picker coordinate Y of a pointer height.
  [[nodiscard]] static float picker_y(float pointer_y, float screen_height, const Rect& square = kSquare);
  // The hue picked at Y on the bar: six zones bounded by fractions of the bar's bottom
  // edge coordinate M = y + height (not of its height), so with the bar at 20..120 the
  // first zone is empty. Outside the zones: nothing.
  [[nodiscard]] static std::optional<Color> hue_at(float y, const Rect& bar = kHueBar);
  // RR (1 at the square's left edge, 0 at its right) and HH (0 at its bottom, 1 at its
  // top) of a pick at (x, Y).
  [[nodiscard]] static Vec2 square_pick(float x, float y, const Rect& square = kSquare);
  // The paint colour of a hue and a square pick: each component lerp(hue - (1 - HH),
  // HH, RR) with RR clamped to 0..1, not clamped afterwards (it may fall below 0).
  [[nodiscard]] static Color paint_color(const Color& hue, float rr, float hh, float alpha);
  // The brush texture of `index`, or none (logged once per painter) when the index is
  // outside the list or the list is empty: nothing is stamped then.
  [[nodiscard]] Texture* brush_at(std::int32_t index) const;

  // Decals are this many times the preview's orthographic size.
  static constexpr float kDecalPerPreview = 3.3F;
  // The texture property painting switches to while Space is held: the normal map.
  static constexpr std::string_view kBumpMap = Material::kNormalMap;

  void on_start() override;
  void on_frame() override;

  // The painter's kit, holding the unpainted texels of everything painted so far.
  [[nodiscard]] DecalPainter& painter() { return painter_; }

  std::vector<Ref<Texture>> brush;
  Ref<SceneObject> Brush;
  Vec3 KeepMousePos{0.0F};
  Ref<SceneObject> Obj;
  Rect posPalette;
  Rect RightPickPalette;
  Color SetColor{1.0F, 0.0F, 0.0F, 1.0F};
  Color SetupColor{1.0F, 0.0F, 0.0F, 1.0F};
  bool RandomRotation = false;
  float RR = 1.0F;
  float HH = 1.0F;
  Ref<TextureProjector> proj;
  std::int32_t BrushInt = 0;
  float Alpha = 1.0F;
  float BrushSize = 1.0F;
  bool everyFrame = true;
  bool Erase = false;

 private:
  // The decal's size now: the preview's orthographic size times kDecalPerPreview.
  [[nodiscard]] float decal_size() const;
  void stroke(Texture& stamp);
  void pick(const Vec2& pointer, float screen_height, bool held);
  void toggle_modes();

  DecalPainter painter_;
  mutable bool logged_bad_brush_ = false;
  // Keys held at the previous frame, for "pressed this frame".
  bool held_e_ = false;
  bool held_f_ = false;
  bool held_r_ = false;
};

}  // namespace tr
