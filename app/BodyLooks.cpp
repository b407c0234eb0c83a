#include "app/BodyLooks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace tr {

namespace {

constexpr int kSize = 256;

float cover(float d) { return std::clamp(0.5F - d, 0.0F, 1.0F); }

Color mix(const Color& a, const Color& b, float t) {
  return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0F};
}

float segment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0F, 1.0F);
  return glm::length(p - (a + ab * t));
}

// Smooth value noise from a fixed hash: the same texture on every machine.
float hash(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393U + static_cast<std::uint32_t>(y) * 668265263U;
  h = (h ^ (h >> 13U)) * 1274126177U;
  return static_cast<float>((h ^ (h >> 16U)) & 0xFFFFU) / 65535.0F;
}

float noise(Vec2 p) {
  const Vec2 i = glm::floor(p);
  const Vec2 f = p - i;
  const Vec2 u = f * f * (Vec2(3.0F) - 2.0F * f);
  const int x = static_cast<int>(i.x);
  const int y = static_cast<int>(i.y);
  const float a = hash(x, y);
  const float b = hash(x + 1, y);
  const float c = hash(x, y + 1);
  const float d = hash(x + 1, y + 1);
  return a + (b - a) * u.x + (c - a) * u.y + (a - b - c + d) * u.x * u.y;
}

// A body texture: a paint with a faint panel line round the edge and a soft sheen, so
// flat colours still read as painted metal; `decorate` draws over the paint.
std::shared_ptr<Texture> body(const char* name, const Color& paint, const std::function<Color(Vec2, Color)>& decorate) {
  auto texture = Texture::create(name, kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const Vec2 p(static_cast<float>(x) + 0.5F, static_cast<float>(y) + 0.5F);
      const float sheen = 0.06F * (p.y / kSize) - 0.03F;
      Color c{std::clamp(paint.r + sheen, 0.0F, 1.0F), std::clamp(paint.g + sheen, 0.0F, 1.0F),
              std::clamp(paint.b + sheen, 0.0F, 1.0F), 1.0F};
      const float edge = std::min(std::min(p.x, kSize - p.x), std::min(p.y, kSize - p.y));
      c = mix(c, Color{c.r * 0.7F, c.g * 0.7F, c.b * 0.7F, 1.0F}, cover(edge - 3.0F));
      texture->set_pixel(x, y, decorate ? decorate(p, c) : c);
    }
  }
  return texture;
}

// Seven-segment digit strokes, in a 1 × 2 cell with its lower-left corner at the origin.
float digit(Vec2 p, int n) {
  static constexpr std::uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const Vec2 ends[7][2] = {{{0, 2}, {1, 2}}, {{1, 2}, {1, 1}}, {{1, 1}, {1, 0}}, {{0, 0}, {1, 0}},
                           {{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}, {{0, 1}, {1, 1}}};
  float d = 1e9F;
  for (int s = 0; s < 7; ++s) {
    if ((kSegments[n] >> s) & 1U) {
      d = std::min(d, segment(p, ends[s][0], ends[s][1]));
    }
  }
  return d;
}

}  // namespace

void add_body_looks(AssetLibrary& assets) {
  const auto add = [&](const std::string& name, std::shared_ptr<Texture> texture) {
    // Asset names are unique across kinds: the swatch sprite takes the look's name
    // after "Swatch" ("BodyBlack" is drawn on the button "SwatchBlack").
    assets.add(std::make_shared<Sprite>("Swatch" + name.substr(4), texture));
    assets.add(std::move(texture));
  };
  const Color green{0.16F, 0.55F, 0.24F, 1.0F};
  add("BodyPlain", body("BodyPlain", green, nullptr));
  add("BodyBlack", body("BodyBlack", Color{0.07F, 0.07F, 0.08F, 1.0F}, nullptr));
  add("BodyGreen", body("BodyGreen", Color{0.3F, 0.75F, 0.2F, 1.0F}, nullptr));
  add("BodyOrange", body("BodyOrange", Color{0.95F, 0.45F, 0.08F, 1.0F}, nullptr));
  add("BodyWhite", body("BodyWhite", Color{0.93F, 0.93F, 0.9F, 1.0F}, nullptr));
  add("BodyYellow", body("BodyYellow", Color{0.98F, 0.82F, 0.1F, 1.0F}, nullptr));

  const Color white = Color::white();
  // Two racing stripes along the middle on deep blue.
  add("BodySticker0", body("BodySticker0", Color{0.1F, 0.2F, 0.55F, 1.0F}, [&](Vec2 p, Color c) {
        const float d = std::min(std::abs(p.x - 104.0F), std::abs(p.x - 152.0F)) - 14.0F;
        return mix(c, white, cover(d));
      }));
  // Flames licking up from the bottom edge: yellow cores in orange tongues on black.
  add("BodySticker1", body("BodySticker1", Color{0.08F, 0.08F, 0.1F, 1.0F}, [&](Vec2 p, Color c) {
        const float wave = 60.0F + 45.0F * std::abs(std::sin(p.x * 0.055F)) + 25.0F * noise(Vec2(p.x * 0.05F, 3.0F));
        const float outer = p.y - wave;
        const float inner = p.y - wave * 0.6F;
        c = mix(c, Color{0.95F, 0.3F, 0.05F, 1.0F}, cover(outer / 2.0F));
        return mix(c, Color{1.0F, 0.85F, 0.15F, 1.0F}, cover(inner / 2.0F));
      }));
  // Camouflage: three shades cut from layered noise.
  add("BodySticker2", body("BodySticker2", Color{0.33F, 0.38F, 0.22F, 1.0F}, [&](Vec2 p, Color c) {
        const float n = noise(p * 0.03F) * 0.65F + noise(p * 0.08F + Vec2(9.0F)) * 0.35F;
        if (n > 0.62F) {
          return Color{0.18F, 0.22F, 0.13F, 1.0F};
        }
        if (n < 0.38F) {
          return Color{0.52F, 0.46F, 0.3F, 1.0F};
        }
        return c;
      }));
  // A race number: white roundel with a black 7 on red.
  add("BodySticker3", body("BodySticker3", Color{0.75F, 0.1F, 0.1F, 1.0F}, [&](Vec2 p, Color c) {
        const Vec2 centre(128.0F);
        c = mix(c, white, cover(glm::length(p - centre) - 78.0F));
        const float stroke = digit((p - Vec2(98.0F, 68.0F)) / 60.0F, 7) * 60.0F - 9.0F;
        return mix(c, Color::black(), cover(stroke));
      }));
  // The game's badge: a yellow road winding through a white ring on green.
  add("BodySticker4", body("BodySticker4", green, [&](Vec2 p, Color c) {
        const Vec2 q = p - Vec2(128.0F);
        const float r = glm::length(q);
        c = mix(c, white, cover(std::abs(r - 84.0F) - 8.0F));
        const float road = std::abs(q.x - 28.0F * std::sin(q.y * 0.04F)) - 14.0F;
        c = mix(c, Color{0.98F, 0.82F, 0.1F, 1.0F}, cover(std::max(road, r - 70.0F)));
        const float dash = std::abs(q.x - 28.0F * std::sin(q.y * 0.04F)) - 2.0F;
        const bool gap = std::fmod(q.y + 200.0F, 24.0F) < 12.0F;
        return gap ? c : mix(c, Color{0.2F, 0.2F, 0.2F, 1.0F}, cover(std::max(dash, r - 70.0F)));
      }));
}

}  // namespace tr
