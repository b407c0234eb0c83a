#include "app/MissionSprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace tr {

namespace {

constexpr int kFace = 128;

// Signed distance from p to a box centred on c with half extents h and corner radius r
// (negative inside).
float rounded_box(Vec2 p, Vec2 c, Vec2 h, float r) {
  const Vec2 q = glm::abs(p - c) - (h - Vec2(r));
  return glm::length(glm::max(q, Vec2(0.0F))) + std::min(std::max(q.x, q.y), 0.0F) - r;
}

// Distance from p to the segment a-b.
float segment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0F, 1.0F);
  return glm::length(p - (a + ab * t));
}

// Coverage of a texel by a shape at signed distance d: one texel of soft edge.
float cover(float d) { return std::clamp(0.5F - d, 0.0F, 1.0F); }

Color over(const Color& under, const Color& top, float amount) {
  const float a = top.a * amount;
  const float out_a = a + under.a * (1.0F - a);
  if (out_a <= 0.0F) {
    return Color{0.0F, 0.0F, 0.0F, 0.0F};
  }
  auto mix = [&](float u, float t) { return (t * a + u * under.a * (1.0F - a)) / out_a; };
  return Color{mix(under.r, top.r), mix(under.g, top.g), mix(under.b, top.b), out_a};
}

// A texture painted texel by texel at texel centres (row 0 at the bottom).
std::shared_ptr<Texture> paint(const char* name, int size, const std::function<Color(Vec2)>& shade) {
  auto texture = Texture::create(name, size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      texture->set_pixel(x, y, shade(Vec2(static_cast<float>(x) + 0.5F, static_cast<float>(y) + 0.5F)));
    }
  }
  return texture;
}

// A button face: a rounded tile with a darker rim and a lighter upper half, so the
// tiles read as raised; `mark` paints the badge in the top-right corner.
std::shared_ptr<Texture> face(const char* name, const Color& fill, const std::function<Color(Vec2, Color)>& mark) {
  const Vec2 centre(kFace / 2.0F);
  const Vec2 half(kFace / 2.0F - 2.0F);
  return paint(name, kFace, [&](Vec2 p) {
    const float d = rounded_box(p, centre, half, 18.0F);
    const float shine = 0.12F * std::clamp((p.y - kFace * 0.3F) / (kFace * 0.6F), 0.0F, 1.0F);
    const Color body{std::min(fill.r + shine, 1.0F), std::min(fill.g + shine, 1.0F), std::min(fill.b + shine, 1.0F),
                     1.0F};
    const Color rim{fill.r * 0.6F, fill.g * 0.6F, fill.b * 0.6F, 1.0F};
    Color c = over(Color{0, 0, 0, 0}, rim, cover(d));
    c = over(c, body, cover(d + 7.0F));
    return mark(p, c);
  });
}

}  // namespace

void add_mission_sprites(AssetLibrary& assets) {
  const auto add = [&](const char* name, std::shared_ptr<Texture> texture) {
    assets.add(std::make_shared<Sprite>(name, std::move(texture)));
  };
  const Color white = Color::white();
  add("MissionUnlocked", face("MissionUnlocked", Color{0.2F, 0.62F, 0.3F, 1.0F}, [&](Vec2 p, Color c) {
        const float tick = std::min(segment(p, {88, 104}, {97, 95}), segment(p, {97, 95}, {113, 114})) - 3.5F;
        return over(c, white, cover(tick));
      }));
  add("MissionNew", face("MissionNew", Color{0.98F, 0.58F, 0.1F, 1.0F}, [&](Vec2 p, Color c) {
        // A white four-pointed sparkle: |x|^1/2 + |y|^1/2 = R^1/2, scaled so that its
        // edge is about one texel soft.
        const Vec2 q = glm::abs(p - Vec2(101, 101));
        const float spark = (std::sqrt(q.x) + std::sqrt(q.y) - std::sqrt(15.0F)) * 4.0F;
        return over(c, white, cover(spark));
      }));
  add("MissionLocked", face("MissionLocked", Color{0.4F, 0.42F, 0.45F, 1.0F}, [&](Vec2 p, Color c) {
        const Color metal{0.2F, 0.21F, 0.23F, 1.0F};
        const float body = rounded_box(p, {101, 94}, {12, 9}, 2.5F);
        const float ring = std::abs(glm::length(p - Vec2(101, 104)) - 7.5F) - 2.5F;
        const float shackle = p.y >= 103.0F ? ring : 1e3F;
        return over(c, metal, cover(std::min(body, shackle)));
      }));
  add("MissionHover", paint("MissionHover", kFace, [&](Vec2 p) {
        const float d = rounded_box(p, Vec2(kFace / 2.0F), Vec2(kFace / 2.0F - 2.0F), 22.0F);
        return over(Color{0, 0, 0, 0}, Color::yellow(), cover(d) * (1.0F - cover(d + 8.0F)));
      }));
  for (const bool left : {true, false}) {
    const char* name = left ? "PageArrowLeft" : "PageArrowRight";
    add(name, paint(name, 64, [&](Vec2 p) {
          const float x = left ? 64.0F - p.x : p.x;
          // A chevron pointing right (mirrored for the left arrow).
          const float chevron =
              std::min(segment({x, p.y}, {22, 10}, {44, 32}), segment({x, p.y}, {44, 32}, {22, 54})) - 6.0F;
          return over(Color{0, 0, 0, 0}, white, cover(chevron));
        }));
  }
}

void add_parking_gauge_sprite(AssetLibrary& assets) {
  // A white ring: the gauge's image fills it radially and tints it.
  const Vec2 centre(kFace / 2.0F);
  auto ring = paint("ParkingRing", kFace, [&](Vec2 p) {
    const float r = glm::length(p - centre);
    const float d = std::max(r - (kFace / 2.0F - 3.0F), (kFace / 2.0F - 20.0F) - r);
    return Color{1.0F, 1.0F, 1.0F, cover(d)};
  });
  assets.add(std::make_shared<Sprite>("ParkingRing", std::move(ring)));
}

}  // namespace tr
