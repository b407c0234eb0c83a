/*
 * Draws the paint shop's pictures in code and adds them to the asset library: three brush stamps,
 * a preview material and the colour picker's two sprites. The stamps share one painter and differ
 * only in the function that gives their alpha. The picker pictures take their sizes and colours
 * from BrushPaint, so what the player sees follows the same rules as that class's colour
 * functions.
 */
#include "app/PaintShopAssets.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "garage/BrushPaint.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace tr {
namespace {

constexpr int kBrushSide = 64;

// A white stamp whose alpha is `cover` of the point (-1..1 each way from the middle).
template <class Cover>
std::shared_ptr<Texture> brush(const char* name, Cover cover) {
  auto texture = Texture::create(name, kBrushSide, kBrushSide);
  for (int y = 0; y < kBrushSide; ++y) {
    for (int x = 0; x < kBrushSide; ++x) {
      // Sampling at texel centres keeps the stamp symmetric: column 0 gives -0.984 and column 63
      // gives 0.984.
      const Vec2 p((static_cast<float>(x) + 0.5F) / kBrushSide * 2.0F - 1.0F,
                   (static_cast<float>(y) + 0.5F) / kBrushSide * 2.0F - 1.0F);
      texture->set_pixel(x, y, Color{1.0F, 1.0F, 1.0F, std::clamp(cover(p), 0.0F, 1.0F)});
    }
  }
  return texture;
}

}  // namespace

void add_paint_shop_assets(AssetLibrary& assets) {
  const auto add_texture = [&](std::shared_ptr<Texture> texture) { assets.add(std::move(texture)); };
  // A soft brush: opaque out to a radius of 0.375, then fading to nothing at 1.
  add_texture(brush("Brush0", [](Vec2 p) { return 1.6F * (1.0F - glm::length(p)); }));
  // A hard brush: the factor 20 squeezes the fade into the radii from 0.90 to 0.95, under two
  // texels.
  add_texture(brush("Brush1", [](Vec2 p) { return (0.95F - glm::length(p)) * 20.0F; }));
  add_texture(brush("Brush2", [](Vec2 p) {
    // Five points: the radius swings between 0.45 and 1 with the angle.
    const float angle = std::atan2(p.y, p.x);
    // The absolute cosine peaks every 72 degrees, giving five points; cubing it narrows them.
    const float reach = 0.45F + 0.55F * std::pow(std::abs(std::cos(angle * 2.5F)), 3.0F);
    return (reach - glm::length(p)) * 20.0F;
  }));
  assets.add(std::make_shared<Material>("BrushPreview", Color::white()));

  // The bar: texture row r shows picker height Y = bar.y + r + 0.5 (rows grow upwards,
  // as Y does).
  const Rect bar = BrushPaint::kHueBar;
  auto hue = Texture::create("PickerHue", static_cast<int>(bar.width), static_cast<int>(bar.height));
  for (int row = 0; row < hue->height(); ++row) {
    // Black stands in wherever hue_at returns no colour.
    const Color c = BrushPaint::hue_at(bar.y + static_cast<float>(row) + 0.5F).value_or(Color::black());
    for (int x = 0; x < hue->width(); ++x) {
      hue->set_pixel(x, row, c);
    }
  }
  assets.add(std::make_shared<Sprite>("PickerHue", hue));
  const Rect square = BrushPaint::kSquare;
  auto shades = Texture::create("PickerSquare", static_cast<int>(square.width), static_cast<int>(square.height));
  for (int row = 0; row < shades->height(); ++row) {
    for (int col = 0; col < shades->width(); ++col) {
      const Vec2 pick = BrushPaint::square_pick(square.x + static_cast<float>(col) + 0.5F,
                                                square.y + static_cast<float>(row) + 0.5F, square);
      // The square is drawn for pure red only.
      Color c = BrushPaint::paint_color(Color{1.0F, 0.0F, 0.0F, 1.0F}, pick.x, pick.y, 1.0F);
      c = Color{std::clamp(c.r, 0.0F, 1.0F), std::clamp(c.g, 0.0F, 1.0F), std::clamp(c.b, 0.0F, 1.0F), 1.0F};
      shades->set_pixel(col, row, c);
    }
  }
  assets.add(std::make_shared<Sprite>("PickerSquare", shades));
}

}  // namespace tr
