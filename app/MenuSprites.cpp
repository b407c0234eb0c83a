#include "app/MenuSprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace tr {

namespace {

constexpr int kStar = 128;
constexpr int kWheel = 256;
constexpr float kPi = std::numbers::pi_v<float>;

float cover(float d) { return std::clamp(0.5F - d, 0.0F, 1.0F); }

// Signed distance from p to a five-pointed star centred at c with outer radius r and
// inner radius r * inner (negative inside), one point straight up.
float star(Vec2 p, Vec2 c, float r, float inner) {
  const Vec2 q = p - c;
  // Fold the plane into one tenth of a turn: the edge from a point to the next notch.
  const float sector = 2.0F * kPi / 5.0F;
  float a = std::atan2(q.x, q.y);  // 0 straight up, clockwise positive
  a = std::fmod(a + sector * 10.0F, sector);
  if (a > sector * 0.5F) {
    a = sector - a;
  }
  const float len = glm::length(q);
  const Vec2 folded(len * std::sin(a), len * std::cos(a));
  const Vec2 tip(0.0F, r);
  const Vec2 notch(inner * r * std::sin(sector * 0.5F), inner * r * std::cos(sector * 0.5F));
  const Vec2 edge = notch - tip;
  const float t = std::clamp(glm::dot(folded - tip, edge) / glm::dot(edge, edge), 0.0F, 1.0F);
  const float distance = glm::length(folded - (tip + edge * t));
  // Inside when on the centre's side of the edge line.
  const float side = edge.x * (folded.y - tip.y) - edge.y * (folded.x - tip.x);
  return side < 0.0F ? -distance : distance;
}

std::shared_ptr<Texture> paint(const char* name, int size, const std::function<Color(Vec2)>& shade) {
  auto texture = Texture::create(name, size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      texture->set_pixel(x, y, shade(Vec2(static_cast<float>(x) + 0.5F, static_cast<float>(y) + 0.5F)));
    }
  }
  return texture;
}

// A star with a rim of `rim` colour and a face of `face`, lighter towards the top.
std::shared_ptr<Texture> star_texture(const char* name, const Color& face, const Color& rim) {
  const Vec2 centre(kStar / 2.0F, kStar / 2.0F - 3.0F);
  const float radius = kStar / 2.0F - 4.0F;
  return paint(name, kStar, [&](Vec2 p) {
    const float d = star(p, centre, radius, 0.45F);
    const float outside = cover(d);
    const float inner = cover(d + 7.0F);
    const float light = 0.85F + 0.3F * (p.y / kStar);
    const Color lit{std::min(1.0F, face.r * light), std::min(1.0F, face.g * light), std::min(1.0F, face.b * light),
                    1.0F};
    return Color{rim.r + (lit.r - rim.r) * inner, rim.g + (lit.g - rim.g) * inner, rim.b + (lit.b - rim.b) * inner,
                 outside};
  });
}

std::shared_ptr<Texture> wheel_texture() {
  const Vec2 centre(kWheel / 2.0F);
  const float outer = kWheel / 2.0F - 4.0F;
  const float rim = 26.0F;
  return paint("SteeringWheel", kWheel, [&](Vec2 p) {
    const Vec2 q = p - centre;
    const float r = glm::length(q);
    // The rim, the hub and three spokes (left, right, down) in one dark grey.
    const float ring = std::max(r - outer, (outer - rim) - r);
    const float hub = r - 34.0F;
    auto spoke = [&](Vec2 towards) {
      const float along = std::clamp(glm::dot(q, towards), 0.0F, outer - rim * 0.5F);
      return glm::length(q - towards * along) - 11.0F;
    };
    const float spokes = std::min({spoke(Vec2(1.0F, 0.0F)), spoke(Vec2(-1.0F, 0.0F)), spoke(Vec2(0.0F, -1.0F))});
    const float body = std::min({ring, hub, spokes});
    // A yellow band at the top of the rim: where straight ahead is.
    const bool top = std::abs(std::atan2(q.x, q.y)) < 0.16F && r > outer - rim;
    const float shade = 0.18F + 0.12F * (p.y / kWheel);
    const Color base = top ? Color{0.98F, 0.78F, 0.16F, 1.0F} : Color{shade, shade, shade + 0.02F, 1.0F};
    // A light edge on the rim's outside keeps it readable over dark asphalt.
    const float edge = cover(std::abs(r - outer + 1.5F) - 1.5F);
    return Color{base.r + (0.85F - base.r) * edge, base.g + (0.85F - base.g) * edge, base.b + (0.85F - base.b) * edge,
                 cover(body) * 0.92F};
  });
}

}  // namespace

void add_menu_sprites(AssetLibrary& assets) {
  assets.add(std::make_shared<Sprite>(
      "StarEmpty", star_texture("StarEmpty", Color{0.42F, 0.44F, 0.48F, 1.0F}, Color{0.16F, 0.17F, 0.2F, 1.0F})));
  assets.add(std::make_shared<Sprite>(
      "StarFilled", star_texture("StarFilled", Color{1.0F, 0.8F, 0.1F, 1.0F}, Color{0.62F, 0.36F, 0.02F, 1.0F})));
  assets.add(std::make_shared<Sprite>("SteeringWheel", wheel_texture()));
}

}  // namespace tr
