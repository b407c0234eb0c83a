/*
 * Draws small square icons by evaluating signed distances at each texel centre instead of loading
 * pictures. The shape helpers give negative values inside and positive outside, and taking the
 * minimum of several joins them into one glyph. promo_icon_rgba turns those distances into
 * soft-edged bytes, which draw_promo_icon copies into a texture with the rows flipped. The design
 * table ties each icon to a name, and that name decides whether add_house_ad_textures adds it to
 * the library.
 */
#include "app/PromoIcons.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Sprite.h"

namespace tr {

namespace {

// h is the half size with the rounding included: the box is shrunk by r, measured, then grown
// again by r. With c 0.5, h 0.48 and r 0.12, the point (0.99, 0.5) gives q = (0.13, -0.36), so
// 0.13 - 0.12 = 0.01, just past the edge at 0.98. r must not exceed either half size.
float rounded_box(Vec2 p, Vec2 c, Vec2 h, float r) {
  const Vec2 q = glm::abs(p - c) - (h - Vec2(r));
  return glm::length(glm::max(q, Vec2(0.0F))) + std::min(std::max(q.x, q.y), 0.0F) - r;
}

float circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

// Clamping t keeps the nearest point between a and b, which gives the stroke round ends. a and b
// must differ, or the division is by zero.
float segment(Vec2 p, Vec2 a, Vec2 b, float half_width) {
  const Vec2 ab = b - a;
  const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0F, 1.0F);
  return glm::length(p - (a + ab * t)) - half_width;
}

Color tile_colour(PromoIcon icon) {
  switch (icon) {
    case PromoIcon::Truck:
      return {0.17F, 0.55F, 0.27F, 1.0F};
    case PromoIcon::City:
      return {0.17F, 0.36F, 0.7F, 1.0F};
    case PromoIcon::Paint:
      return {0.52F, 0.25F, 0.68F, 1.0F};
    case PromoIcon::Coins:
      return {0.85F, 0.62F, 0.1F, 1.0F};
    case PromoIcon::AdChoices:
      return {0.2F, 0.6F, 0.85F, 1.0F};
    case PromoIcon::Sweeper:
      return {0.9F, 0.45F, 0.12F, 1.0F};
    case PromoIcon::Sorter:
      return {0.1F, 0.58F, 0.56F, 1.0F};
    case PromoIcon::Depot:
      return {0.75F, 0.2F, 0.2F, 1.0F};
  }
  // Reached only by a value outside the enumerators; glyph() then draws no mark, so the icon is a
  // plain white tile.
  return Color::white();
}

// Signed distance to the icon's white glyph, in unit coordinates (0..1, y up).
float glyph(PromoIcon icon, Vec2 p) {
  switch (icon) {
    case PromoIcon::Truck: {
      // The cargo box ends at x 0.64 and the cab starts at 0.63, so the two overlap and no seam
      // shows between them. The wheels reach up to y 0.43, just into the body's lower edge at
      // 0.42.
      const float body = std::min(rounded_box(p, {0.42F, 0.55F}, {0.22F, 0.13F}, 0.03F),
                                  rounded_box(p, {0.72F, 0.5F}, {0.09F, 0.08F}, 0.03F));
      return std::min({body, circle(p, {0.32F, 0.36F}, 0.07F), circle(p, {0.68F, 0.36F}, 0.07F)});
    }
    case PromoIcon::City:
      return std::min({rounded_box(p, {0.3F, 0.45F}, {0.08F, 0.18F}, 0.02F),
                       rounded_box(p, {0.5F, 0.52F}, {0.08F, 0.25F}, 0.02F),
                       rounded_box(p, {0.7F, 0.42F}, {0.08F, 0.15F}, 0.02F)});
    case PromoIcon::Paint:
      return std::min(circle(p, {0.5F, 0.42F}, 0.17F), segment(p, {0.5F, 0.5F}, {0.5F, 0.76F}, 0.06F));
    case PromoIcon::Coins:
      return std::min({circle(p, {0.4F, 0.42F}, 0.15F), circle(p, {0.6F, 0.58F}, 0.15F)});
    case PromoIcon::AdChoices:
      return std::min(circle(p, {0.5F, 0.7F}, 0.08F), rounded_box(p, {0.5F, 0.38F}, {0.07F, 0.17F}, 0.03F));
    case PromoIcon::Sweeper:
      return std::min(segment(p, {0.32F, 0.74F}, {0.6F, 0.36F}, 0.04F),
                      rounded_box(p, {0.64F, 0.3F}, {0.14F, 0.06F}, 0.02F));
    case PromoIcon::Sorter:
      return std::min(
          {rounded_box(p, {0.28F, 0.4F}, {0.09F, 0.14F}, 0.02F), rounded_box(p, {0.5F, 0.4F}, {0.09F, 0.14F}, 0.02F),
           rounded_box(p, {0.72F, 0.4F}, {0.09F, 0.14F}, 0.02F), rounded_box(p, {0.5F, 0.64F}, {0.3F, 0.04F}, 0.02F)});
    case PromoIcon::Depot:
      return std::min(rounded_box(p, {0.5F, 0.4F}, {0.24F, 0.16F}, 0.02F),
                      segment(p, {0.24F, 0.58F}, {0.5F, 0.76F}, 0.04F) * 0.5F +
                          segment(p, {0.76F, 0.58F}, {0.5F, 0.76F}, 0.04F) * 0.5F);
  }
  return 1.0F;
}

}  // namespace

const std::vector<PromoIconDesign>& promo_icon_designs() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const std::vector<PromoIconDesign> kDesigns{
      {PromoIcon::Truck, "HouseAdIconTruck"},    {PromoIcon::City, "HouseAdIconCity"},
      {PromoIcon::Paint, "HouseAdIconPaint"},    {PromoIcon::Coins, "HouseAdIconCoins"},
      {PromoIcon::AdChoices, "HouseAdChoices"},  {PromoIcon::Sweeper, "street_sweeper_shift"},
      {PromoIcon::Sorter, "bin_sorting_puzzle"}, {PromoIcon::Depot, "depot_manager"},
  };
  return kDesigns;
}

std::vector<std::uint8_t> promo_icon_rgba(PromoIcon icon, int size) {
  // size must be positive. The factors are widened before multiplying, so the byte count is not
  // computed in int.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4U, 0);
  const Color tile = tile_colour(icon);
  const float texel = 1.0F / static_cast<float>(size);
  for (int row = 0; row < size; ++row) {
    for (int x = 0; x < size; ++x) {
      // Unit coordinates with y up; row 0 is the top.
      const Vec2 p((static_cast<float>(x) + 0.5F) * texel, 1.0F - (static_cast<float>(row) + 0.5F) * texel);
      // Dividing by texel turns the distance into texels, and the edge fades over one of them: a
      // centre right on the edge gets 0.5, one half a texel outside gets 0, one half a texel
      // inside gets 1.
      const float inside = std::clamp(0.5F - rounded_box(p, {0.5F, 0.5F}, {0.48F, 0.48F}, 0.12F) / texel, 0.0F, 1.0F);
      const float mark = std::clamp(0.5F - glyph(icon, p) / texel, 0.0F, 1.0F);
      // The glyph only pulls the colour towards white, while alpha comes from the tile alone.
      // Colour is not multiplied by alpha, so texels outside the tile keep its colour.
      const Color c{tile.r + (1.0F - tile.r) * mark, tile.g + (1.0F - tile.g) * mark, tile.b + (1.0F - tile.b) * mark,
                    inside};
      const Rgba8 out = Rgba8::from_color(c);
      const std::size_t at = (static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + x) * 4U;
      rgba[at] = out.r;
      rgba[at + 1] = out.g;
      rgba[at + 2] = out.b;
      rgba[at + 3] = out.a;
    }
  }
  return rgba;
}

std::shared_ptr<Texture> draw_promo_icon(PromoIcon icon, int size, const std::string& name) {
  auto texture = Texture::create(name, size, size);
  const std::vector<std::uint8_t> rgba = promo_icon_rgba(icon, size);
  for (int row = 0; row < size; ++row) {
    for (int x = 0; x < size; ++x) {
      const std::size_t at = (static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + x) * 4U;
      // The bytes run from the top row down but texture y runs up: at size 128, row 0 lands on y
      // 127.
      texture->set_texel(x, size - 1 - row, Rgba8{rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]});
    }
  }
  return texture;
}

void add_house_ad_textures(AssetLibrary& assets) {
  for (const PromoIconDesign& d : promo_icon_designs()) {
    // rfind from position 0 can match only at the start, so this is a prefix test. Designs named
    // for catalogue files fail it and get no texture here.
    if (std::string(d.name).rfind("HouseAd", 0) == 0) {
      assets.add(draw_promo_icon(d.icon, d.icon == PromoIcon::AdChoices ? 32 : 128, d.name));
    }
  }
  // What the main menu's promotion card shows before (or without) a catalogue: the
  // game's own truck rather than a blank square.
  assets.add(std::make_shared<Sprite>("PromoCardTruck", draw_promo_icon(PromoIcon::Truck, 128, "PromoCardTruck")));
}

}  // namespace tr
