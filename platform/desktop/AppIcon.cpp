/*
 * Draws the icon by working out each shape's coverage at each pixel centre. Shapes are laid out in
 * unit coordinates and divided by u, the size of one pixel, so that distances and soft edges are
 * measured in pixels. The layers are blended back to front into one premultiplied colour, which is
 * divided by its alpha at the end and stored as bytes.
 */
#include "platform/desktop/AppIcon.h"

#include <algorithm>
#include <cmath>

namespace tr {

namespace {

struct Rgba {
  float r, g, b, a;
};

// Coverage of a rounded rectangle at a pixel centre, antialiased over one pixel.
float rounded_box(float x, float y, float x0, float y0, float x1, float y1, float radius) {
  // Distance is taken from the nearest point of the rectangle inset by the radius. std::clamp
  // needs ordered bounds, so the radius must not exceed half the shorter side.
  const float cx = std::clamp(x, x0 + radius, x1 - radius);
  const float cy = std::clamp(y, y0 + radius, y1 - radius);
  const float d = std::hypot(x - cx, y - cy) - radius;
  return std::clamp(0.5F - d, 0.0F, 1.0F);
}

float disc(float x, float y, float cx, float cy, float radius) {
  return std::clamp(0.5F - (std::hypot(x - cx, y - cy) - radius), 0.0F, 1.0F);
}

void over(Rgba& dst, const Rgba& src, float coverage) {
  const float a = src.a * coverage;
  dst.r = src.r * a + dst.r * (1.0F - a);
  dst.g = src.g * a + dst.g * (1.0F - a);
  dst.b = src.b * a + dst.b * (1.0F - a);
  dst.a = a + dst.a * (1.0F - a);
}

}  // namespace

std::vector<std::uint8_t> draw_app_icon(int size) {
  // The clamped size sets the buffer's length: a request for 8 returns 16 × 16 pixels, 1024 bytes.
  size = std::clamp(size, 16, 1024);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  const float s = static_cast<float>(size);
  const Rgba tile{0.13F, 0.52F, 0.26F, 1.0F};
  const Rgba road{0.18F, 0.18F, 0.2F, 1.0F};
  const Rgba body{0.96F, 0.78F, 0.12F, 1.0F};
  const Rgba cab{0.92F, 0.36F, 0.12F, 1.0F};
  const Rgba glass{0.62F, 0.84F, 0.95F, 1.0F};
  const Rgba tyre{0.08F, 0.08F, 0.08F, 1.0F};
  const Rgba hub{0.75F, 0.75F, 0.75F, 1.0F};
  const Rgba stripe{1.0F, 1.0F, 1.0F, 1.0F};
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      // Unit coordinates, y up.
      const float x = (static_cast<float>(px) + 0.5F) / s;
      const float y = 1.0F - (static_cast<float>(py) + 0.5F) / s;
      const float u = 1.0F / s;
      Rgba c{0.0F, 0.0F, 0.0F, 0.0F};
      over(c, tile, rounded_box(x / u, y / u, 0.02F / u, 0.02F / u, 0.98F / u, 0.98F / u, 0.2F / u));
      // The road runs the full width, so it and its dashes are multiplied by the tile's coverage
      // to stay inside the rounded outline.
      const float inside = rounded_box(x / u, y / u, 0.02F / u, 0.02F / u, 0.98F / u, 0.98F / u, 0.2F / u);
      over(c, road, inside * rounded_box(x / u, y / u, 0.0F, 0.1F / u, 1.0F / u, 0.3F / u, 0.0F));
      // Dashes start at 0.08, 0.30, 0.52 and 0.74; 0.96 ends the loop.
      for (float dash = 0.08F; dash < 0.95F; dash += 0.22F) {
        over(c, stripe, inside * rounded_box(x / u, y / u, dash / u, 0.19F / u, (dash + 0.11F) / u, 0.215F / u, 0.0F));
      }
      over(c, body, rounded_box(x / u, y / u, 0.12F / u, 0.3F / u, 0.62F / u, 0.68F / u, 0.04F / u));
      over(c, cab, rounded_box(x / u, y / u, 0.6F / u, 0.3F / u, 0.86F / u, 0.56F / u, 0.05F / u));
      over(c, glass, rounded_box(x / u, y / u, 0.68F / u, 0.44F / u, 0.82F / u, 0.53F / u, 0.02F / u));
      for (const float wheel : {0.26F, 0.72F}) {
        over(c, tyre, disc(x / u, y / u, wheel / u, 0.3F / u, 0.09F / u));
        over(c, hub, disc(x / u, y / u, wheel / u, 0.3F / u, 0.035F / u));
      }
      const auto i = (static_cast<std::size_t>(py) * static_cast<std::size_t>(size) + static_cast<std::size_t>(px)) * 4;
      // Colours stay unpremultiplied for the file.
      const float a = std::clamp(c.a, 0.0F, 1.0F);
      // Undoes the premultiplying: red 0.25 at alpha 0.25 is stored as 255 with alpha 64. A clear
      // pixel takes k = 0, which avoids dividing by zero.
      const float k = a > 0.0F ? 1.0F / a : 0.0F;
      out[i] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r * k, 0.0F, 1.0F) * 255.0F));
      out[i + 1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g * k, 0.0F, 1.0F) * 255.0F));
      out[i + 2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b * k, 0.0F, 1.0F) * 255.0F));
      out[i + 3] = static_cast<std::uint8_t>(std::lround(a * 255.0F));
    }
  }
  return out;
}

}  // namespace tr
