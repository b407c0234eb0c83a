// Headless frame cost: an empty scene, a 10,000-object scene, and a background load
// of a 10,000-object scene file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/core/MemoryStore.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"

namespace tr {
namespace {

// Something for the frame walk to do: a spinning prop.
class Spinner final : public ComponentOf<Spinner> {
 public:
  static void describe(Describe<Spinner>& d) {
    d.name("Spinner");
    d.field("speed", &Spinner::speed);
  }
  // Adds speed times the frame's length in degrees: at 90 and 1/60 s that is 1.5 degrees a frame,
  // so each spinner writes a new rotation every frame.
  void on_frame() override {
    angle += speed * static_cast<float>(Runtime::current().time().delta);
    object().set_local_euler_angles({0.0F, angle, 0.0F});
  }
  float speed = 90.0F;
  float angle = 0.0F;
};

// A component with no per-frame work (most of a city's objects).
class Marker final : public ComponentOf<Marker> {
 public:
  // The name has to match the "type" that BM_BackgroundLoad10000Objects writes into its scene
  // file.
  static void describe(Describe<Marker>& d) { d.name("Marker"); }
};

// The runtime gets a pointer to the store, so callers declare the store before the runtime and it
// is destroyed after it.
RuntimeOptions options(MemoryStore& store, const std::filesystem::path& content = {}) {
  RuntimeOptions o;
  o.store = &store;
  o.content_dir = content;
  return o;
}

void BM_FrameEmptyScene(benchmark::State& state) {
  MemoryStore store;
  Runtime runtime(options(store));
  for (auto _ : state) {
    runtime.advance(1.0 / 60.0);
  }
}
BENCHMARK(BM_FrameEmptyScene);

void BM_Frame10000Objects(benchmark::State& state) {
  MemoryStore store;
  Runtime runtime(options(store));
  Scene& scene = *runtime.active_scene();
  // 100 blocks of 100 objects; one object in ten spins every frame.
  for (int block = 0; block < 100; ++block) {
    // The parent counts as one of the block's 100 objects, with 99 children below it. Children 0,
    // 10 and so on to 90 spin, which makes 1,000 spinners in all.
    SceneObject& parent = scene.create_object("Block" + std::to_string(block));
    for (int i = 0; i < 99; ++i) {
      SceneObject& child = parent.add_child("Prop" + std::to_string(i));
      if (i % 10 == 0) {
        child.add_component<Spinner>();
      } else {
        child.add_component<Marker>();
      }
    }
  }
  // One frame outside the timed loop, so first-frame work on the new objects is not measured.
  runtime.advance(1.0 / 60.0);
  for (auto _ : state) {
    runtime.advance(1.0 / 60.0);
  }
  state.counters["objects"] = 10000;
}
BENCHMARK(BM_Frame10000Objects);

void BM_BackgroundLoad10000Objects(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "trashroute-bench-load";
  std::filesystem::create_directories(dir / "scenes");
  {
    std::ofstream out(dir / "scenes" / "City.json");
    out << R"({"objects":[)";
    for (int i = 0; i < 10000; ++i) {
      // Lays the objects on a 100 x 100 grid: object 250 stands at x 50, z 2.
      out << (i > 0 ? "," : "") << R"({"name":"O)" << i << R"(","position":[)" << i % 100 << ",0," << i / 100
          << R"(],"components":[{"type":"Marker"}]})";
    }
    out << "]}";
  }
  MemoryStore store;
  double frames_total = 0;
  for (auto _ : state) {
    // A new runtime for each iteration, so every load starts from nothing; building it is part of
    // the time.
    Runtime runtime(options(store, dir));
    runtime.types().add<Marker>();
    runtime.register_scene("City", SceneRecipe{{"scenes/City.json"}, nullptr});
    auto load = runtime.load_scene_in_background("City");
    int frames = 0;
    while (!load->done()) {
      runtime.advance(1.0 / 60.0);
      ++frames;
    }
    frames_total += frames;
  }
  // The summed frames are divided by the iterations, giving the average number of frames one load
  // is spread over.
  state.counters["frames"] = benchmark::Counter(frames_total, benchmark::Counter::kAvgIterations);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BackgroundLoad10000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tr

BENCHMARK_MAIN();
