#include "platform/ui/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/ui/UiFields.h"
#include "platform/ui/UiRect.h"

namespace tr {

namespace {

constexpr float kFullTurn = 2.0F * std::numbers::pi_v<float>;
// A corner this close to either end of the sweep is that end, not a point of its own.
constexpr float kAngleTolerance = 1e-5F;

// Where a ray from the centre of the square [-1, 1]² at `angle` leaves it.
Vec2 square_edge(float angle) {
  const Vec2 d{std::cos(angle), std::sin(angle)};
  return d / std::max(std::abs(d.x), std::abs(d.y));
}

float wrap_turn(float angle) {
  const float a = std::fmod(angle, kFullTurn);
  return a < 0.0F ? a + kFullTurn : a;
}

}  // namespace

void Image::describe(Describe<Image>& d) {
  d.name("Image");
  d.field("sprite", &Image::sprite);
  d.field("color", &Image::color);
  d.field("fill_method", &Image::fill_method);
  d.field("fill_origin", &Image::fill_origin);
  d.field("fill_clockwise", &Image::fill_clockwise);
  d.field("raycast_target", &Image::raycast_target);
  d.custom_field(float_property<Image>(
      "fill_amount", [](const Image& i) { return i.fill_amount(); }, [](Image& i, float v) { i.set_fill_amount(v); }));
}

void Image::set_fill_amount(float amount) { fill_amount_ = std::isnan(amount) ? 0.0F : std::clamp(amount, 0.0F, 1.0F); }

FillShape Image::fill_shape() const { return fill_shape(ui_rect_of(object())); }

FillShape Image::fill_shape(const Rect& rect) const {
  const Rect uv_rect = sprite.get() != nullptr ? sprite->uv_rect() : Rect{0.0F, 0.0F, 1.0F, 1.0F};
  FillShape shape;
  auto add = [&](const Vec2& p) {
    const float u = rect.width != 0.0F ? (p.x - rect.x) / rect.width : 0.0F;
    const float v = rect.height != 0.0F ? (p.y - rect.y) / rect.height : 0.0F;
    shape.points.push_back(p);
    shape.uvs.emplace_back(uv_rect.x + u * uv_rect.width, uv_rect.y + v * uv_rect.height);
  };
  auto add_rect = [&](const Vec2& lo, const Vec2& hi) {
    add(lo);
    add({hi.x, lo.y});
    add(hi);
    add({lo.x, hi.y});
  };

  const float amount = fill_method == FillMethod::None ? 1.0F : fill_amount_;
  if (amount <= 0.0F) {
    return shape;
  }
  Vec2 lo = rect.min();
  Vec2 hi = rect.max();
  switch (fill_method) {
    case FillMethod::None:
      add_rect(lo, hi);
      break;
    case FillMethod::Horizontal:
      if (fill_origin == 1) {
        lo.x = hi.x - rect.width * amount;
      } else {
        hi.x = lo.x + rect.width * amount;
      }
      add_rect(lo, hi);
      break;
    case FillMethod::Vertical:
      if (fill_origin == 1) {
        lo.y = hi.y - rect.height * amount;
      } else {
        hi.y = lo.y + rect.height * amount;
      }
      add_rect(lo, hi);
      break;
    case FillMethod::Radial: {
      // Start angles of the four origins, on the unit square.
      static constexpr std::array<float, 4> kStart{-0.5F * std::numbers::pi_v<float>, 0.0F,
                                                   0.5F * std::numbers::pi_v<float>, std::numbers::pi_v<float>};
      const float start = kStart[static_cast<std::size_t>(std::clamp(fill_origin, 0, 3))];
      const float sweep = amount * kFullTurn;
      const float turn = fill_clockwise ? -1.0F : 1.0F;
      const Vec2 centre = rect.center();
      const Vec2 half = rect.size() * 0.5F;
      auto on_rect = [&](float angle) { return centre + square_edge(angle) * half; };
      add(centre);
      add(on_rect(start));
      // The corners the sweep passes, in sweep order.
      // Unused slots stay infinite so the whole array sorts with them last (sorting a
      // prefix of run-time length trips a false array-bounds warning in optimised builds).
      std::array<float, 4> passed{};
      passed.fill(std::numeric_limits<float>::infinity());
      std::size_t count = 0;
      for (int corner = 0; corner < 4; ++corner) {
        const float corner_angle = (0.25F + 0.5F * static_cast<float>(corner)) * std::numbers::pi_v<float>;
        const float along = wrap_turn(turn * (corner_angle - start));
        if (along > kAngleTolerance && along < sweep - kAngleTolerance) {
          passed[count++] = along;
        }
      }
      std::sort(passed.begin(), passed.end());
      for (std::size_t i = 0; i < count; ++i) {
        add(on_rect(start + turn * passed[i]));
      }
      add(on_rect(start + turn * sweep));
      break;
    }
  }
  return shape;
}

}  // namespace tr
