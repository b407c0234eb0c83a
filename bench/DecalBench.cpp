// One brush stamp on a vehicle body: the garbage truck's body parts as plain boxes
// sharing one 1024 × 1024 texture, a stamp of 0.6 m on the cab's side (every face
// spread over the whole texture: the most texels under a stamp), and the brush
// painter's own layout (a part on the atlas box with a texture of its own).
//
// Target: a stamp under 2 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "platform/core/SceneObject.h"
#include "platform/render/DecalPainter.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace {

using namespace tr;

// A round brush whose edge fades out, as the garage's brushes do, when `soft`; a
// solid square otherwise.
std::shared_ptr<Texture> make_brush(bool soft) {
  auto brush = Texture::create("Brush", 64, 64, Color{1, 0, 0, 1});
  if (soft) {
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const float r = glm::length(Vec2(static_cast<float>(x) - 31.5F, static_cast<float>(y) - 31.5F)) / 32.0F;
        brush->set_pixel(x, y, Color{1, 1, 1, std::clamp(1.5F - 1.5F * r, 0.0F, 1.0F)});
      }
    }
  }
  return brush;
}

void BM_StampOnBody(benchmark::State& state) {
  auto texture = Texture::create("Body", 1024, 1024, Color::white());
  auto material = std::make_shared<Material>("Body", Color::white(), texture);
  SceneObject truck("Truck");
  const struct {
    Vec3 at;
    Vec3 scale;
  } parts[] = {{{0, 1.85F, 3.45F}, {2.4F, 2.0F, 1.9F}},
               {{0, 2.95F, 3.3F}, {2.3F, 0.2F, 1.6F}},
               {{0, 2.0F, -0.85F}, {2.5F, 2.4F, 5.9F}}};
  for (const auto& p : parts) {
    SceneObject& part = truck.add_child("Part");
    part.set_local_position(p.at);
    part.set_local_scale(p.scale);
    part.add_component<MeshRenderer>().material = material.get();
  }
  auto brush = make_brush(state.range(0) != 0);
  DecalPainter painter;
  // From the right of the cab, looking left (-X).
  const Quat left = glm::angleAxis(glm::radians(-90.0F), Vec3(0, 1, 0));
  for (auto _ : state) {
    painter.create_decal(truck, Vec3(3.0F, 1.9F, 3.4F), left, *brush, DecalOptions{0.6F, Color{1, 0, 0, 1}, {}, {}});
  }
  const auto texels = texture->texels();
  state.counters["texels painted"] =
      static_cast<double>(std::count_if(texels.begin(), texels.end(), [](const Rgba8& t) {
        return t != Rgba8{255, 255, 255, 255};
      }));
}
BENCHMARK(BM_StampOnBody)->ArgName("soft")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The brush painter's own layout: the truck's load body on the atlas box with a
// 1024 × 1024 texture of its own, a 0.66 m stamp (the default brush) from the
// painter's camera 7 m to its side, reaching 30 m as the painter's projector does.
void BM_StampOnPainterBody(benchmark::State& state) {
  auto texture = Texture::create("PaintBody", 1024, 1024, Color::white());
  auto material = std::make_shared<Material>("PaintBody", Color::white(), texture);
  SceneObject body("Body");
  body.set_local_position(Vec3(0.0F, 2.0F, -0.85F));
  body.set_local_scale(Vec3(2.5F, 2.4F, 5.9F));
  auto& renderer = body.add_component<MeshRenderer>();
  renderer.mesh = PrimitiveMesh::AtlasBox;
  renderer.material = material.get();
  auto brush = make_brush(state.range(0) != 0);
  DecalPainter painter;
  painter.set_depth(30.0F);
  const Quat left = glm::angleAxis(glm::radians(-90.0F), Vec3(0, 1, 0));
  for (auto _ : state) {
    painter.create_decal(body, Vec3(8.5F, 2.0F, -0.5F), left, *brush, DecalOptions{0.66F, Color{1, 0, 0, 1}, {}, {}});
  }
  const auto texels = texture->texels();
  state.counters["texels painted"] =
      static_cast<double>(std::count_if(texels.begin(), texels.end(), [](const Rgba8& t) {
        return t != Rgba8{255, 255, 255, 255};
      }));
}
BENCHMARK(BM_StampOnPainterBody)->ArgName("soft")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
