#include "platform/render/DecalPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMeshes.h"

namespace tr {

namespace {

void collect(SceneObject& object, std::vector<MeshRenderer*>& out) {
  if (auto* renderer = object.get_component<MeshRenderer>()) {
    out.push_back(renderer);
  }
  for (const auto& child : object.children()) {
    collect(*child, out);
  }
}

// `top` over `under` by amount/255, in whole texel steps.
inline Rgba8 blend(Rgba8 under, Rgba8 top, int amount) {
  const auto mix = [amount](std::uint8_t u, std::uint8_t t) {
    return static_cast<std::uint8_t>(
        u + ((static_cast<int>(t) - static_cast<int>(u)) * amount + (t >= u ? 127 : -127)) / 255);
  };
  return Rgba8{mix(under.r, top.r), mix(under.g, top.g), mix(under.b, top.b), mix(under.a, top.a)};
}

// A function of the texel column, a + slope × x, that must not be negative: narrows
// [lo, hi] to where it holds. False when it holds nowhere.
bool narrow(float a, float slope, float& lo, float& hi) {
  if (slope > 0.0F) {
    lo = std::max(lo, -a / slope);
  } else if (slope < 0.0F) {
    hi = std::min(hi, -a / slope);
  } else if (a < 0.0F) {
    return false;
  }
  return lo <= hi;
}

}  // namespace

void DecalPainter::create_decal(SceneObject& target, const Vec3& position, const Quat& rotation, const Texture& decal,
                                const DecalOptions& options) {
  stamp(target, position, rotation, decal, options, false);
}

void DecalPainter::restore(SceneObject& target, const Vec3& position, const Quat& rotation, const Texture& decal,
                           const DecalOptions& options) {
  stamp(target, position, rotation, decal, options, true);
}

void DecalPainter::prepare_stamp(const Texture& decal, const Color& tint, float opacity) {
  if (stamp_decal_ == &decal && stamp_revision_ == decal.revision() && stamp_tint_ == tint &&
      stamp_opacity_ == opacity && !stamp_texels_.empty()) {
    return;
  }
  stamp_decal_ = &decal;
  stamp_revision_ = decal.revision();
  stamp_tint_ = tint;
  stamp_opacity_ = opacity;
  const int dw = std::max(decal.width(), 1);
  const int dh = std::max(decal.height(), 1);
  stamp_texels_.resize(static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh));
  for (int y = 0; y < dh; ++y) {
    for (int x = 0; x < dw; ++x) {
      const Color d = decal.empty() ? Color{0, 0, 0, 0} : decal.pixel(x, y);
      stamp_texels_[static_cast<std::size_t>(y * dw + x)] = {
          Rgba8::from_color(Color{d.r * tint.r, d.g * tint.g, d.b * tint.b, 1.0F}),
          static_cast<int>(std::lround(std::clamp(d.a * tint.a * opacity, 0.0F, 1.0F) * 255.0F))};
    }
  }
}

void DecalPainter::stamp(SceneObject& target, const Vec3& position, const Quat& rotation, const Texture& decal,
                         const DecalOptions& options, bool erase) {
  const float size = std::max(options.size.value_or(1.0F), 1.0e-4F);
  const float depth = depth_.has_value() ? std::max(*depth_, 0.0F) : size * kDepthPerSize;
  const float half = size * 0.5F;
  const Color tint = options.color.value_or(Color::white());
  const float opacity = std::clamp(options.alpha.value_or(1.0F), 0.0F, 1.0F);
  // Projector space: the decal's square in x, y (turned by the angle), depth along z.
  const Quat turn = glm::angleAxis(glm::radians(options.angle_degrees.value_or(0.0F)), Vec3(0.0F, 0.0F, 1.0F));
  const glm::mat4 to_projector =
      glm::mat4_cast(glm::inverse(glm::normalize(rotation) * turn)) * glm::translate(glm::mat4(1.0F), -position);
  const Vec3 forward = glm::normalize(rotation) * Vec3(0.0F, 0.0F, 1.0F);

  const int dw = std::max(decal.width(), 1);
  const int dh = std::max(decal.height(), 1);
  if (!erase) {
    prepare_stamp(decal, tint, opacity);
  }
  const int erase_amount = static_cast<int>(std::lround(opacity * 255.0F));

  renderers_.clear();
  collect(target, renderers_);
  // Each texel takes one stamp however many triangles (shared edges) or parts (a
  // shared body texture) show it.
  if (++stamp_number_ == 0) {
    for (auto& [texture, kept] : kept_) {
      std::fill(kept.last_stamp.begin(), kept.last_stamp.end(), 0U);
    }
    stamp_number_ = 1;
  }
  for (MeshRenderer* renderer : renderers_) {
    Material* material = renderer->material.get();
    Texture* texture = material != nullptr ? material->texture(slot_) : nullptr;
    if (texture == nullptr || texture->empty()) {
      continue;
    }
    auto [found, fresh] = kept_.try_emplace(texture);
    Kept& kept = found->second;
    if (fresh) {
      kept.original.assign(texture->texels().begin(), texture->texels().end());
      kept.last_stamp.assign(kept.original.size(), 0U);
    }
    const std::vector<Rgba8>& original = kept.original;
    if (original.size() != texture->texels().size()) {
      continue;  // resized since: nothing to restore from
    }
    std::uint32_t* last_stamp = kept.last_stamp.data();
    const MeshData& mesh = primitive_mesh_data(renderer->mesh);
    const glm::mat4 world = renderer->object().world_matrix();
    const glm::mat4 into = to_projector * world;
    const glm::mat3 normal_world = glm::transpose(glm::inverse(glm::mat3(world)));
    const int w = texture->width();
    const int h = texture->height();
    std::span<Rgba8> texels;  // opened for writing only once a texel changes
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
      const std::uint32_t i[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
      const Vec3 n = normal_world * (mesh.normals[i[0]] + mesh.normals[i[1]] + mesh.normals[i[2]]);
      if (glm::dot(n, forward) >= 0.0F) {
        continue;  // faces away from the projector
      }
      Vec3 p[3];
      Vec2 uv[3];
      for (int k = 0; k < 3; ++k) {
        p[k] = Vec3(into * glm::vec4(mesh.positions[i[k]], 1.0F));
        uv[k] = mesh.uvs[i[k]] * Vec2(static_cast<float>(w), static_cast<float>(h));
      }
      const Vec3 lo = glm::min(glm::min(p[0], p[1]), p[2]);
      const Vec3 hi = glm::max(glm::max(p[0], p[1]), p[2]);
      if (hi.x < -half || lo.x > half || hi.y < -half || lo.y > half || hi.z < 0.0F || lo.z > depth) {
        continue;
      }
      const float area = (uv[1].x - uv[0].x) * (uv[2].y - uv[0].y) - (uv[2].x - uv[0].x) * (uv[1].y - uv[0].y);
      if (std::abs(area) < 1.0e-8F) {
        continue;
      }
      Vec2 ulo = glm::min(glm::min(uv[0], uv[1]), uv[2]);
      Vec2 uhi = glm::max(glm::max(uv[0], uv[1]), uv[2]);
      // Only the part of the triangle under the projector's square is scanned: the
      // texture-to-projector map is affine over a triangle, so the square's corners
      // taken back into texel space bound it.
      const glm::mat2 f(uv[1] - uv[0], uv[2] - uv[0]);
      const glm::mat2 e(Vec2(p[1] - p[0]), Vec2(p[2] - p[0]));
      const glm::mat2 a = e * glm::inverse(f);
      if (std::abs(glm::determinant(a)) < 1.0e-10F) {
        continue;  // seen edge-on: it shows no area to the projector
      }
      const glm::mat2 back = glm::inverse(a);
      Vec2 clo(1.0e9F);
      Vec2 chi(-1.0e9F);
      for (const Vec2 corner : {Vec2(-half, -half), Vec2(half, -half), Vec2(-half, half), Vec2(half, half)}) {
        const Vec2 c = uv[0] + back * (corner - Vec2(p[0]));
        clo = glm::min(clo, c);
        chi = glm::max(chi, c);
      }
      ulo = glm::max(ulo, clo);
      uhi = glm::min(uhi, chi);
      if (ulo.x > uhi.x || ulo.y > uhi.y) {
        continue;
      }
      const int x0 = std::max(0, static_cast<int>(std::floor(ulo.x)));
      const int x1 = std::min(w - 1, static_cast<int>(std::ceil(uhi.x)));
      const int y0 = std::max(0, static_cast<int>(std::floor(ulo.y)));
      const int y1 = std::min(h - 1, static_cast<int>(std::ceil(uhi.y)));

      // The surface point of texel centre c, and whether the texel is painted: inside
      // the triangle and inside the projector's box.
      const auto point_at = [&](const Vec2& c, Vec3& q) {
        const float b1 = ((c.x - uv[0].x) * (uv[2].y - uv[0].y) - (uv[2].x - uv[0].x) * (c.y - uv[0].y)) / area;
        const float b2 = ((uv[1].x - uv[0].x) * (c.y - uv[0].y) - (c.x - uv[0].x) * (uv[1].y - uv[0].y)) / area;
        const float b0 = 1.0F - b1 - b2;
        q = p[0] * b0 + p[1] * b1 + p[2] * b2;
        return b0 >= 0.0F && b1 >= 0.0F && b2 >= 0.0F && std::abs(q.x) <= half && std::abs(q.y) <= half &&
               q.z >= 0.0F && q.z <= depth;
      };
      // Along a row every test is linear in x, so the painted texels of a row are one
      // run, found from the tests' slopes; only its two ends are tested texel by texel.
      const Vec3 d1 = p[1] - p[0];
      const Vec3 d2 = p[2] - p[0];
      const float b1_slope = (uv[2].y - uv[0].y) / area;
      const float b2_slope = -(uv[1].y - uv[0].y) / area;
      const Vec3 q_slope = d1 * b1_slope + d2 * b2_slope;
      for (int y = y0; y <= y1; ++y) {
        const float cy = static_cast<float>(y) + 0.5F;
        // b1, b2 and the surface point at column centre 0.
        const float b1_start = (-uv[0].x * (uv[2].y - uv[0].y) - (uv[2].x - uv[0].x) * (cy - uv[0].y)) / area;
        const float b2_start = ((uv[1].x - uv[0].x) * (cy - uv[0].y) + uv[0].x * (uv[1].y - uv[0].y)) / area;
        const Vec3 q_start = p[0] + d1 * b1_start + d2 * b2_start;
        float run_lo = static_cast<float>(x0) - 1.0F;
        float run_hi = static_cast<float>(x1) + 1.0F;
        const bool any = narrow(1.0F - b1_start - b2_start, -b1_slope - b2_slope, run_lo, run_hi) &&
                         narrow(b1_start, b1_slope, run_lo, run_hi) && narrow(b2_start, b2_slope, run_lo, run_hi) &&
                         narrow(half - q_start.x, -q_slope.x, run_lo, run_hi) &&
                         narrow(half + q_start.x, q_slope.x, run_lo, run_hi) &&
                         narrow(half - q_start.y, -q_slope.y, run_lo, run_hi) &&
                         narrow(half + q_start.y, q_slope.y, run_lo, run_hi) &&
                         narrow(q_start.z, q_slope.z, run_lo, run_hi) &&
                         narrow(depth - q_start.z, -q_slope.z, run_lo, run_hi);
        if (!any) {
          continue;
        }
        // Column x has its centre at x + 0.5; one texel of slack each way for rounding.
        int first = std::max(x0, static_cast<int>(std::ceil(run_lo - 0.5F)) - 1);
        int last = std::min(x1, static_cast<int>(std::floor(run_hi - 0.5F)) + 1);
        Vec3 q;
        while (first <= last && !point_at(Vec2(static_cast<float>(first) + 0.5F, cy), q)) {
          ++first;
        }
        while (last >= first && !point_at(Vec2(static_cast<float>(last) + 0.5F, cy), q)) {
          --last;
        }
        if (first > last) {
          continue;
        }
        if (texels.empty()) {
          texels = texture->edit_texels();
        }
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        if (erase) {
          for (int x = first; x <= last; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x);
            if (last_stamp[at] != stamp_number_) {
              last_stamp[at] = stamp_number_;
              texels[at] = blend(texels[at], original[at], erase_amount);
            }
          }
          continue;
        }
        // Where on the decal each texel of the run falls, in decal texels: linear in x.
        const float to_decal_x = static_cast<float>(dw) / size;
        const float to_decal_y = static_cast<float>(dh) / size;
        const float fx_start = (q_start.x / size + 0.5F) * static_cast<float>(dw);
        const float fy_start = (q_start.y / size + 0.5F) * static_cast<float>(dh);
        const float fx_slope = q_slope.x * to_decal_x;
        const float fy_slope = q_slope.y * to_decal_y;
        for (int x = first; x <= last; ++x) {
          const std::size_t at = row + static_cast<std::size_t>(x);
          if (last_stamp[at] == stamp_number_) {
            continue;
          }
          last_stamp[at] = stamp_number_;
          const float cx = static_cast<float>(x) + 0.5F;
          const int dx = std::clamp(static_cast<int>(fx_start + fx_slope * cx), 0, dw - 1);
          const int dy = std::clamp(static_cast<int>(fy_start + fy_slope * cx), 0, dh - 1);
          const StampTexel& top = stamp_texels_[static_cast<std::size_t>(dy * dw + dx)];
          if (top.amount >= 255) {
            texels[at] = top.color;
          } else if (top.amount > 0) {
            texels[at] = blend(texels[at], top.color, top.amount);
          }
        }
      }
    }
  }
}

}  // namespace tr
