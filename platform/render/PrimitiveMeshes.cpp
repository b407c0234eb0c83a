#include "platform/render/PrimitiveMeshes.h"

#include <array>
#include <cmath>
#include <numbers>

namespace tr {

namespace {

// Segments around the round shapes and stacks of the sphere, per level of detail.
struct Roundness {
  int segments;
  int stacks;
};
constexpr std::array<Roundness, 2> kRoundness{{{24, 12}, {12, 6}}};

class Builder {
 public:
  std::uint32_t vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
    mesh_.positions.push_back(p);
    mesh_.normals.push_back(glm::normalize(n));
    mesh_.uvs.push_back(uv);
    return static_cast<std::uint32_t>(mesh_.positions.size() - 1);
  }
  // Winds the triangle for the runtime's cameras. Their view flips Z (objects look
  // along +Z, view space along -Z), which mirrors screen winding, so a triangle is
  // counter-clockwise on screen when its right-handed normal points into the shape,
  // against the vertex normals.
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const auto& p = mesh_.positions;
    const auto& n = mesh_.normals;
    const Vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
    if (glm::dot(face, n[a] + n[b] + n[c]) > 0.0F) {
      std::swap(b, c);
    }
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }
  void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
  }
  // A flat four-cornered face, corners in order around it, over the texture area
  // `area` (the whole texture unless given).
  void face(const std::array<Vec3, 4>& corners, const Vec3& normal, const glm::vec4& area = glm::vec4(0, 0, 1, 1)) {
    const auto at = [&](float u, float v) { return Vec2(area.x + u * area.z, area.y + v * area.w); };
    const std::uint32_t a = vertex(corners[0], normal, at(0, 0));
    const std::uint32_t b = vertex(corners[1], normal, at(1, 0));
    const std::uint32_t c = vertex(corners[2], normal, at(1, 1));
    const std::uint32_t d = vertex(corners[3], normal, at(0, 1));
    quad(a, b, c, d);
  }
  MeshData take() { return std::move(mesh_); }

 private:
  MeshData mesh_;
};

// The unit cube; with `atlas`, face i takes cell (i mod 3, i div 3) of a 3 × 2 grid,
// inset by a small gutter so filtering never reads a neighbouring face.
MeshData make_box(bool atlas) {
  Builder b;
  constexpr float h = 0.5F;
  constexpr float kGutter = 0.004F;
  const std::array<std::array<Vec3, 4>, 6> corners{{
      {Vec3(h, -h, -h), Vec3(h, -h, h), Vec3(h, h, h), Vec3(h, h, -h)},
      {Vec3(-h, -h, h), Vec3(-h, -h, -h), Vec3(-h, h, -h), Vec3(-h, h, h)},
      {Vec3(-h, h, -h), Vec3(h, h, -h), Vec3(h, h, h), Vec3(-h, h, h)},
      {Vec3(-h, -h, h), Vec3(h, -h, h), Vec3(h, -h, -h), Vec3(-h, -h, -h)},
      {Vec3(h, -h, h), Vec3(-h, -h, h), Vec3(-h, h, h), Vec3(h, h, h)},
      {Vec3(-h, -h, -h), Vec3(h, -h, -h), Vec3(h, h, -h), Vec3(-h, h, -h)},
  }};
  const std::array<Vec3, 6> normals{{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
  for (std::size_t i = 0; i < 6; ++i) {
    if (!atlas) {
      b.face(corners[i], normals[i]);
      continue;
    }
    const float col = static_cast<float>(i % 3);
    const float row = static_cast<float>(i / 3);
    b.face(corners[i], normals[i],
           glm::vec4(col / 3.0F + kGutter, row / 2.0F + kGutter, 1.0F / 3.0F - 2.0F * kGutter, 0.5F - 2.0F * kGutter));
  }
  return b.take();
}

MeshData make_plane() {
  Builder b;
  b.face({Vec3(-0.5F, 0, -0.5F), Vec3(0.5F, 0, -0.5F), Vec3(0.5F, 0, 0.5F), Vec3(-0.5F, 0, 0.5F)}, {0, 1, 0});
  return b.take();
}

MeshData make_cylinder(const Roundness& round) {
  const int segments = round.segments;
  Builder b;
  constexpr float r = 0.5F;
  auto around = [&](int i) {
    return 2.0F * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
  };
  // The side, with a seam of doubled vertices so its texture wraps once.
  std::vector<std::uint32_t> bottom;
  std::vector<std::uint32_t> top;
  for (int i = 0; i <= segments; ++i) {
    const float a = around(i);
    const Vec3 n{std::cos(a), 0, std::sin(a)};
    const float u = static_cast<float>(i) / static_cast<float>(segments);
    bottom.push_back(b.vertex({n.x * r, -0.5F, n.z * r}, n, {u, 0}));
    top.push_back(b.vertex({n.x * r, 0.5F, n.z * r}, n, {u, 1}));
  }
  for (int i = 0; i < segments; ++i) {
    const auto k = static_cast<std::size_t>(i);
    b.quad(bottom[k], bottom[k + 1], top[k + 1], top[k]);
  }
  for (const float y : {-0.5F, 0.5F}) {
    const Vec3 n{0, y > 0 ? 1.0F : -1.0F, 0};
    const std::uint32_t centre = b.vertex({0, y, 0}, n, {0.5F, 0.5F});
    std::vector<std::uint32_t> ring;
    for (int i = 0; i <= segments; ++i) {
      const float a = around(i);
      ring.push_back(
          b.vertex({std::cos(a) * r, y, std::sin(a) * r}, n, {0.5F + 0.5F * std::cos(a), 0.5F + 0.5F * std::sin(a)}));
    }
    for (int i = 0; i < segments; ++i) {
      const auto k = static_cast<std::size_t>(i);
      b.triangle(centre, ring[k], ring[k + 1]);
    }
  }
  return b.take();
}

MeshData make_sphere(const Roundness& round) {
  const int segments = round.segments;
  const int stacks = round.stacks;
  Builder b;
  constexpr float r = 0.5F;
  std::vector<std::vector<std::uint32_t>> rows;
  for (int stack = 0; stack <= stacks; ++stack) {
    const float v = static_cast<float>(stack) / static_cast<float>(stacks);
    const float polar = std::numbers::pi_v<float> * v;  // 0 at the top
    std::vector<std::uint32_t> row;
    for (int i = 0; i <= segments; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(segments);
      const float a = 2.0F * std::numbers::pi_v<float> * u;
      const Vec3 n{std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a)};
      row.push_back(b.vertex(n * r, n, {u, 1.0F - v}));
    }
    rows.push_back(std::move(row));
  }
  for (std::size_t s = 0; s < static_cast<std::size_t>(stacks); ++s) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(segments); ++i) {
      const std::uint32_t a = rows[s][i];
      const std::uint32_t c = rows[s + 1][i + 1];
      // The rows at the poles are single points: one triangle there, not two.
      if (s != 0) {
        b.triangle(a, rows[s][i + 1], c);
      }
      if (s + 1 != static_cast<std::size_t>(stacks)) {
        b.triangle(a, c, rows[s + 1][i]);
      }
    }
  }
  return b.take();
}

MeshData make_wedge() {
  Builder b;
  constexpr float h = 0.5F;
  b.face({Vec3(-h, -h, h), Vec3(h, -h, h), Vec3(h, -h, -h), Vec3(-h, -h, -h)}, {0, -1, 0});  // base
  b.face({Vec3(h, -h, h), Vec3(-h, -h, h), Vec3(-h, h, h), Vec3(h, h, h)}, {0, 0, 1});       // front
  b.face({Vec3(-h, -h, -h), Vec3(h, -h, -h), Vec3(h, h, h), Vec3(-h, h, h)}, {0, 1, -1});    // slope
  for (const float x : {-h, h}) {
    const Vec3 n{x > 0 ? 1.0F : -1.0F, 0, 0};
    const std::uint32_t back = b.vertex({x, -h, -h}, n, {0, 0});
    const std::uint32_t front = b.vertex({x, -h, h}, n, {1, 0});
    const std::uint32_t top = b.vertex({x, h, h}, n, {1, 1});
    b.triangle(back, front, top);
  }
  return b.take();
}

}  // namespace

const MeshData& primitive_mesh_data(PrimitiveMesh mesh, MeshDetail detail) {
  using Shapes = std::array<MeshData, kPrimitiveMeshCount>;
  auto shapes = [](const Roundness& round) {
    return Shapes{make_box(false), make_cylinder(round), make_sphere(round),
                  make_plane(),    make_wedge(),         make_box(true)};
  };
  static const std::array<Shapes, 2> kMeshes{shapes(kRoundness[0]), shapes(kRoundness[1])};
  const auto index = static_cast<std::size_t>(mesh);
  const auto level = static_cast<std::size_t>(detail == MeshDetail::Coarse ? 1 : 0);
  return kMeshes[level][index < kPrimitiveMeshCount ? index : 0];
}

}  // namespace tr
