/*
 * Paints decals onto an object from the pointer and draws its colour from an on-screen picker.
 * Each frame it updates the preview projector, turns the brush object toward the pointer, stamps
 * or erases, then reads the picker and the mode keys. The stroke relies on the aim made just
 * before it, while a new colour or mode first counts in the next frame's stroke. Start-up lays out
 * the picker and primes the painter, which both depend on the fields being set.
 */
#include "garage/BrushPaint.h"

#include <algorithm>
#include <random>
#include <string>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

namespace tr {

Ref<Texture> BrushPaint::paintedTexture;

void BrushPaint::describe(Describe<BrushPaint>& d) {
  d.name("BrushPaint");
  d.field("brush", &BrushPaint::brush);
  d.field("Brush", &BrushPaint::Brush);
  d.field("KeepMousePos", &BrushPaint::KeepMousePos);
  d.field("Obj", &BrushPaint::Obj);
  d.field("SetColor", &BrushPaint::SetColor);
  d.field("SetupColor", &BrushPaint::SetupColor);
  d.field("RandomRotation", &BrushPaint::RandomRotation);
  d.field("RR", &BrushPaint::RR);
  d.field("HH", &BrushPaint::HH);
  d.field("proj", &BrushPaint::proj);
  d.field("BrushInt", &BrushPaint::BrushInt);
  d.field("Alpha", &BrushPaint::Alpha);
  d.field("BrushSize", &BrushPaint::BrushSize);
  d.field("everyFrame", &BrushPaint::everyFrame);
  d.field("Erase", &BrushPaint::Erase);
}

void BrushPaint::on_start() {
  // The texture is static, so it outlives a single component; when one is set, it replaces the
  // main texture before the priming stamp below.
  if (Texture* handed = paintedTexture.get(); handed != nullptr && Obj) {
    if (auto* renderer = Obj->get_component<MeshRenderer>(); renderer != nullptr && renderer->material) {
      renderer->material->set_main_texture(handed);
      handed->set_name("Worked");
    }
  }
  posPalette = kSquare;
  // The hue bar stands 12 units right of the square, 20 wide and equally tall.
  RightPickPalette = Rect{posPalette.x + posPalette.width + 12.0F, posPalette.y, 20.0F, posPalette.height};
  proj = Brush ? Brush->get_component<TextureProjector>() : nullptr;
  // The brush stands at the camera: its stamps reach as far as the preview does.
  if (proj) {
    painter_.set_depth(proj->far_clip);
  }
  // Primes the kit on the body with an invisible stamp, so it keeps the unpainted
  // texture before the first stroke.
  if (Texture* stamp = brush_at(BrushInt); stamp != nullptr && Obj && Brush) {
    painter_.create_decal(*Obj, Brush->position(), Brush->rotation(), *stamp,
                          DecalOptions{decal_size(), std::nullopt, std::nullopt, 0.0F});
  }
}

// Takes the size from the projector so that the decal matches the preview. Without a projector it
// uses the same fifth of BrushSize that on_frame gives the preview: a BrushSize of 10 yields 2
// times kDecalPerPreview.
float BrushPaint::decal_size() const { return (proj ? proj->orthographic_size : BrushSize / 5.0F) * kDecalPerPreview; }

void BrushPaint::on_frame() {
  Runtime& runtime = Runtime::current();
  const Input& input = runtime.input();
  Texture* stamp = brush_at(BrushInt);
  // 1. The preview.
  if (proj) {
    if (proj->material) {
      proj->material->set_main_texture(stamp);
      proj->material->color = SetColor;
    }
    proj->orthographic_size = BrushSize / 5.0F;
  }
  // 2. Aim from the camera through the pointer.
  const Vec2 p = input.pointer_position();
  const Vec2 screen = input.screen_size();
  if (Brush) {
    if (const auto* camera = object().get_component<Camera>()) {
      const Vec3 w = camera->screen_to_world_point(Vec3(p.x, p.y, camera->near_clip), screen);
      // Position comes before look_at, because the direction to the target depends on where the
      // brush stands.
      Brush->set_position(object().position());
      Brush->look_at(w);
    }
  }
  // 3. The stroke, in the colour from before this frame's pick.
  const Input::PointerButton& button = input.pointer_button();
  // With everyFrame off, a held button stamps only in the frame of the press.
  if (((button.held && everyFrame) || button.pressed) && stamp != nullptr) {
    stroke(*stamp);
  }
  // 4. to 8. The picker.
  KeepMousePos = Vec3(p.x, p.y, 0.0F);
  pick(p, screen.y, button.held);
  // 9. The mode keys.
  toggle_modes();
}

void BrushPaint::stroke(Texture& stamp) {
  Runtime& runtime = Runtime::current();
  if (runtime.input().key("Space")) {
    painter_.set_texture_property(std::string(kBumpMap));
  }
  if (!Obj || !Brush) {
    return;
  }
  // Erasing passes Alpha but no colour, and returns before the random rotation.
  if (Erase) {
    painter_.restore(*Obj, Brush->position(), Brush->rotation(), stamp,
                     DecalOptions{decal_size(), std::nullopt, std::nullopt, Alpha});
    return;
  }
  DecalOptions options{decal_size(), SetColor, std::nullopt, std::nullopt};
  if (RandomRotation) {
    // Both bounds are included, so the angle is a whole number from 0 to 179.
    options.angle_degrees = static_cast<float>(std::uniform_int_distribution<int>(0, 179)(runtime.random()));
  }
  painter_.create_decal(*Obj, Brush->position(), Brush->rotation(), stamp, options);
}

// Hue and shade are read first and mixed last, so a pick shows in SetColor within the same call.
// The mix runs on every held frame, even outside both palettes, and so overwrites a SetColor
// assigned elsewhere.
void BrushPaint::pick(const Vec2& pointer, float screen_height, bool held) {
  const float y = picker_y(pointer.y, screen_height, posPalette);
  const Vec2 q(pointer.x, y);
  if (held && RightPickPalette.contains(q)) {
    if (const auto hue = hue_at(y, RightPickPalette)) {
      SetupColor = *hue;
    }
  }
  if (held && posPalette.contains(q)) {
    const Vec2 rr_hh = square_pick(pointer.x, y, posPalette);
    RR = rr_hh.x;
    HH = rr_hh.y;
  }
  if (held) {
    SetColor = paint_color(SetupColor, RR, HH, Alpha);
  }
}

void BrushPaint::toggle_modes() {
  const Input& input = Runtime::current().input();
  // Reports only the change from up to down, so holding a key flips its mode once. The held flag
  // is written on every call; skipping a frame could miss a release.
  const auto pressed = [&](const char* name, bool& was_held) {
    const bool now = input.key(name);
    const bool edge = now && !was_held;
    was_held = now;
    return edge;
  };
  if (pressed("E", held_e_)) {
    Erase = !Erase;
  }
  if (pressed("F", held_f_)) {
    everyFrame = !everyFrame;
  }
  if (pressed("R", held_r_)) {
    RandomRotation = !RandomRotation;
  }
}

// Shifts the pointer so that the band lying square.y below the screen's top maps onto the square.
// With screen height 600, square.y 10 and height 100, pointer 490 gives 10 and pointer 590 gives
// 110.
float BrushPaint::picker_y(float pointer_y, float screen_height, const Rect& square) {
  return pointer_y - screen_height + 2.0F * square.y + square.height;
}

// Finds the zone holding y and blends one colour channel across it. For a bar from 0 to 180, y 45
// falls in zone 1 with t 0.5 and gives (0.5, 1, 0). Zones exclude their upper bound, so y at the
// bar's far edge returns nothing and the caller keeps its hue.
std::optional<Color> BrushPaint::hue_at(float y, const Rect& bar) {
  const float m = bar.y + bar.height;
  const float bounds[7] = {bar.y, m / 6.0F, m * 2.0F / 6.0F, m * 3.0F / 6.0F, m * 4.0F / 6.0F, m * 5.0F / 6.0F, m};
  for (int zone = 0; zone < 6; ++zone) {
    const float lo = bounds[zone];
    const float hi = bounds[zone + 1];
    if (y < lo || y >= hi) {
      continue;
    }
    const float t = (y - lo) / (hi - lo);
    switch (zone) {
      case 0:
        return Color{1.0F, t, 0.0F, 1.0F};
      case 1:
        return Color{1.0F - t, 1.0F, 0.0F, 1.0F};
      case 2:
        return Color{0.0F, 1.0F, t, 1.0F};
      case 3:
        return Color{0.0F, 1.0F - t, 1.0F, 1.0F};
      case 4:
        return Color{t, 0.0F, 1.0F, 1.0F};
      default:
        return Color{1.0F, 0.0F, 1.0F - t, 1.0F};
    }
  }
  return std::nullopt;
}

// The first value falls from 1 at the left edge to 0 at the right; the second rises from 0 at
// square.y to 1.
Vec2 BrushPaint::square_pick(float x, float y, const Rect& square) {
  return Vec2((square.x + square.width - x) / square.width, (y - square.y) / square.height);
}

// Lowers each channel by 1 - hh, then blends it toward the grey level hh by rr. With hh 1 and rr 0
// the hue comes back unchanged; with rr 1 all three channels equal hh.
Color BrushPaint::paint_color(const Color& hue, float rr, float hh, float alpha) {
  const float t = std::clamp(rr, 0.0F, 1.0F);
  const auto lerp = [&](float component) {
    const float a = component - (1.0F - hh);
    return a + (hh - a) * t;
  };
  return Color{lerp(hue.r), lerp(hue.g), lerp(hue.b), alpha};
}

// Returns null for an index out of range or an empty entry, which callers must check. The lookup
// runs every frame, so the error is reported once per component.
Texture* BrushPaint::brush_at(std::int32_t index) const {
  if (index >= 0 && static_cast<std::size_t>(index) < brush.size() && brush[static_cast<std::size_t>(index)]) {
    return brush[static_cast<std::size_t>(index)].get();
  }
  if (!logged_bad_brush_) {
    logged_bad_brush_ = true;
    report_error("BrushPaint", "BrushInt ", index, " is not one of the ", brush.size(), " brushes; nothing is stamped");
  }
  return nullptr;
}

}  // namespace tr
