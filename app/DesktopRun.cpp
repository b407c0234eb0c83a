#include "app/DesktopRun.h"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "app/Autopilot.h"
#include "app/FrameCompare.h"
#include "app/FramePacer.h"
#include "app/Game.h"
#include "app/LevelPilot.h"
#include "app/Replay.h"
#include "gameplay/GameplayHandler.h"
#include "platform/automation/Harness.h"
#include "platform/core/Elapsed.h"
#include "platform/core/Log.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/FrontEnd.h"
#include "platform/desktop/PngFile.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/AdaptiveQuality.h"
#include "platform/render/RenderSettings.h"
#include "shell/LoadingManager.h"
#include "world/CityBuilder.h"
#include "world/gui.h"

namespace tr {

namespace {

constexpr double kStep = 1.0 / 60.0;

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t g_stop_requested = 0;

extern "C" void request_stop(int /*signal*/) { g_stop_requested = 1; }

// The CPU time of every thread of the process so far: the software GL's rasteriser
// threads included, so a frame's share is the work it cost whatever else the machine
// is running, where its wall time depends on how many cores were free.
double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The machine's 1-minute load average, or a negative number where the system does not
// tell it. Other processes share the cores with the software GL's threads, so the
// bench's wall times move with it.
double one_minute_load() {
  std::ifstream in("/proc/loadavg");
  double load = -1.0;
  if (!(in >> load)) {
    return -1.0;
  }
  return load;
}

// Applies what the command line asks of each frame: the held quality level, and the
// --load request once the first scene runs.
struct FrameRules {
  const CommandLine& options;
  bool load_pending = !options.then_load.empty();
  LevelPilot pilot;

  void apply(Runtime& runtime) {
    if (options.drive_level) {
      pilot.drive(runtime, kStep);
    }
    if (options.quality >= 0 && runtime.globals().quality_level != options.quality) {
      (void)set_quality_level(runtime, options.quality);
    }
    if (load_pending && runtime.time().frame_count > 1 && LoadingManager::instance) {
      load_pending = false;
      LoadingManager::instance->LoadScene(options.then_load);
    }
  }
};

int run_screenshot(DesktopFrontEnd& fe, Runtime& runtime, const CommandLine& options) {
  FrameRules rules{options, !options.then_load.empty(), {}};
  // Fixed steps, so the picture shows the same moment of the game however slowly the
  // machine draws.
  // Only the last frames are drawn: nothing before them shows in the picture.
  while (runtime.time().unscaled_time + kStep * 0.5 < options.after && !fe.closed()) {
    fe.renderer().set_enabled(runtime.time().unscaled_time + kStep * 3.5 >= options.after);
    fe.frame(runtime, kStep, [&](Runtime& r) { rules.apply(r); });
    if (!runtime.failure().empty()) {
      std::cerr << "trashroute: " << runtime.failure() << "\n";
      return 1;
    }
  }
  fe.renderer().set_enabled(true);
  fe.capture_next_frame();
  fe.frame(runtime, kStep, [&](Runtime& r) { rules.apply(r); });
  int width = 0;
  int height = 0;
  const std::vector<std::uint8_t>& pixels = fe.captured(width, height);
  if (!write_png(options.screenshot, width, height, pixels)) {
    return 1;
  }
  std::cout << "screenshot: " << options.screenshot << " (" << width << "x" << height << ", scene "
            << (runtime.active_scene() != nullptr ? runtime.active_scene()->name() : "none") << ", at "
            << runtime.time().unscaled_time << " s)\n";
  return 0;
}

// Runs a scenario in the window, frame by frame as the harness asks, drawing only the
// last frames, and writes the end as the picture. The scenario's own `start` starts the
// game; the window joins the runtime then.
int run_scripted_screenshot(DesktopFrontEnd& fe, Game& game, const CommandLine& options) {
  std::ifstream in(options.script, std::ios::binary);
  if (!in) {
    std::cerr << "trashroute: cannot read scenario " << options.script << "\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  HarnessTarget target;
  target.runtime = [&game] { return game.runtime(); };
  target.store = &game.store();
  target.start = [&](const std::string& scene) {
    const bool first = game.runtime() == nullptr;
    const bool started = game.start(scene);
    if (started && first) {
      fe.attach(*game.runtime());
    }
    return started;
  };
  target.data_dir = game.data_dir();
  target.advance = [&fe](Runtime& runtime, double seconds) {
    fe.renderer().set_enabled(false);
    fe.frame(runtime, seconds, nullptr);
  };
  Harness harness(target, std::cout);
  const bool ok = harness.run(text.str());
  Runtime* runtime = game.runtime();
  if (runtime == nullptr) {
    std::cerr << "trashroute: the scenario never started the game; no picture\n";
    return 1;
  }
  // A few drawn frames first: the sun's shadow map is the one drawn the frame before.
  fe.renderer().set_enabled(true);
  for (int i = 0; i < 3; ++i) {
    fe.frame(*runtime, kStep, nullptr);
  }
  fe.capture_next_frame();
  fe.frame(*runtime, kStep, nullptr);
  int width = 0;
  int height = 0;
  const std::vector<std::uint8_t>& pixels = fe.captured(width, height);
  if (!write_png(options.screenshot, width, height, pixels)) {
    return 1;
  }
  std::cout << "screenshot: " << options.screenshot << " (" << width << "x" << height << ", scene "
            << (runtime->active_scene() != nullptr ? runtime->active_scene()->name() : "none") << ", at "
            << runtime->time().unscaled_time << " s)\n";
  return ok ? 0 : 1;
}

// Drives the benchmark route as --bench does, at the fixed step and the level the
// profile or --quality gives (nothing adapts, so the frames are the same on every
// machine), writing every `capture_every`-th frame into the folder as
// frame-NNNNN.png and the level-of-detail switches between two written frames into
// switches.tsv (FrameCompare's list), for tr_compare_frames.
int run_capture(DesktopFrontEnd& fe, Runtime& runtime, const CommandLine& options) {
  const std::filesystem::path dir(options.capture);
  std::error_code failed;
  std::filesystem::create_directories(dir, failed);
  if (failed || !std::filesystem::is_directory(dir)) {
    std::cerr << "trashroute: cannot make the capture folder " << options.capture
              << (failed ? ": " + failed.message() : std::string()) << "\n";
    return 1;
  }
  std::ofstream list(dir / "switches.tsv", std::ios::binary | std::ios::trunc);
  if (!list) {
    std::cerr << "trashroute: cannot write " << (dir / "switches.tsv").string() << "\n";
    return 1;
  }
  list << "# frame\tfrom\tto\tmesh\tx0\ty0\tx1\ty1\tname (box in window pixels, rows from the top)\n";
  FrameRules rules{options, !options.then_load.empty(), {}};
  SceneRenderer& scene = fe.renderer().scene();
  scene.set_record_switches(true);
  const double seconds = options.bench > 0.0 ? options.bench : 10.0;
  const auto total = static_cast<std::size_t>(std::lround(seconds / kStep));
  const auto every = static_cast<std::size_t>(std::max(1, options.capture_every));
  std::unique_ptr<Autopilot> pilot;
  std::vector<DetailSwitch> since_written;  // switches since the last written frame
  int written = 0;
  std::size_t listed = 0;
  for (std::size_t f = 0; f < total && !fe.closed(); ++f) {
    const bool write = f % every == 0;
    if (write) {
      fe.capture_next_frame();
    }
    fe.frame(runtime, kStep, [&](Runtime& r) {
      rules.apply(r);
      if (pilot == nullptr && CityBuilder::instance && !CityBuilder::instance->route().empty()) {
        pilot = std::make_unique<Autopilot>(CityBuilder::instance->route());
      }
      SceneObject* car = GameplayHandler::instance ? GameplayHandler::instance->playerCar.get() : nullptr;
      if (pilot != nullptr && car != nullptr) {
        pilot->drive(r.input(), *car, kStep);
      }
    });
    if (!runtime.failure().empty()) {
      std::cerr << "trashroute: " << runtime.failure() << "\n";
      return 1;
    }
    since_written.insert(since_written.end(), scene.last_switches().begin(), scene.last_switches().end());
    if (!write) {
      continue;
    }
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t>& pixels = fe.captured(width, height);
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", written);
    if (!write_png((dir / name).string(), width, height, pixels)) {
      return 1;
    }
    // The first frame has none before it to switch from.
    if (written > 0) {
      for (DetailSwitch& s : since_written) {
        list << FrameCompare::format(CapturedSwitch{written, std::move(s)}) << "\n";
      }
      listed += since_written.size();
    }
    since_written.clear();
    ++written;
  }
  scene.set_record_switches(false);
  list.flush();
  if (!list) {
    std::cerr << "trashroute: cannot write " << (dir / "switches.tsv").string() << "\n";
    return 1;
  }
  std::printf(
      "capture: %d frames of the benchmark route (%.1f s, every %zu) at %dx%d, quality %d, into %s;\n"
      "         %zu level-of-detail switches listed in switches.tsv; driven %.0f m\n",
      written, seconds, every, fe.renderer().width(), fe.renderer().height(), runtime.globals().quality_level,
      options.capture.c_str(), listed, pilot != nullptr ? pilot->distance() : 0.0);
  return 0;
}

// Feeds the last frame's time to the adaptation and puts the steps it keeps into the
// runtime's globals, where the renderer reads them. A level chosen since (the settings,
// a scene applying the profile's) starts it over.
void adapt_quality(Runtime& runtime, AdaptiveQuality& adaptation, double frame_seconds) {
  GlobalState& globals = runtime.globals();
  if (adaptation.level() != globals.quality_level || adaptation.steps() != globals.quality_steps) {
    adaptation.reset(globals.quality_level);
    globals.quality_steps = 0;
    return;
  }
  if (adaptation.add_frame(frame_seconds)) {
    globals.quality_steps = adaptation.steps();
  }
}

double percentile(std::vector<double> values, double share) {
  if (values.empty()) {
    return 0.0;
  }
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size()))) - 1;
  return values[std::min(index, values.size() - 1)];
}

double mean(const std::vector<double>& values) {
  double sum = 0.0;
  for (const double v : values) {
    sum += v;
  }
  return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

// The bench's night: the player's vehicle back at rest at its start pose, and the day/night
// toggle of the pause screen switched to night.
void start_night_route(Runtime& runtime) {
  GameplayHandler* gameplay = GameplayHandler::instance.get();
  SceneObject* car = gameplay != nullptr ? gameplay->playerCar.get() : nullptr;
  if (car != nullptr && gameplay->instantiatePoint) {
    car->set_position(gameplay->instantiatePoint->position());
    car->set_rotation(gameplay->instantiatePoint->rotation());
    if (RigidBody* body = car->get_component<RigidBody>()) {
      body->set_velocity(Vec3(0.0F));
      body->set_angular_velocity(Vec3(0.0F));
    }
  }
  for (SceneObject* root : runtime.all_roots()) {
    for (gui* toggle : root->get_components_in_children<gui>(true)) {
      if (toggle->name == "DAY") {
        toggle->Toggle();
      }
    }
  }
}

// The main menu left alone for `seconds`, after a second to settle, in the play loop's
// own pacing and with unchanged frames skipped as in play: the cores the idle game
// keeps busy (CPU time of every thread over wall time), and how many frames it drew.
struct MenuIdle {
  bool loaded = false;
  double cores = 0.0;
  int frames = 0;
  int drawn = 0;
};

MenuIdle measure_menu_idle(DesktopFrontEnd& fe, Runtime& runtime, double seconds) {
  MenuIdle idle;
  if (!runtime.load_scene_now("MainMenu")) {
    return idle;
  }
  idle.loaded = true;
  GlRenderer& renderer = fe.renderer();
  renderer.scene().set_keep_bare_frame(false);
  renderer.set_skip_unchanged(true);
  FramePacer pacer(fe.window().refresh_rate());
  const auto epoch = Clock::now();
  auto last = epoch;
  double cpu = 0.0;
  bool measuring = false;
  while (!fe.closed() && runtime.failure().empty()) {
    const auto now = Clock::now();
    const double since = std::chrono::duration<double>(now - epoch).count();
    if (!measuring && since >= 1.0) {
      measuring = true;
      cpu = process_cpu_seconds();
    }
    if (since >= 1.0 + seconds) {
      idle.cores = (process_cpu_seconds() - cpu) / seconds;
      break;
    }
    fe.frame(runtime, std::chrono::duration<double>(now - last).count());
    last = now;
    if (measuring) {
      ++idle.frames;
      idle.drawn += renderer.skipped() ? 0 : 1;
    }
    if (const double wait = pacer.wait_after(seconds_since(epoch)); wait > 0.0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
  }
  renderer.set_skip_unchanged(false);
  return idle;
}

void print_ms(const char* label, const std::vector<double>& seconds) {
  std::printf("%-14s p50 %7.2f ms   p99 %7.2f ms   max %7.2f ms   mean %7.2f ms\n", label,
              percentile(seconds, 0.5) * 1e3, percentile(seconds, 0.99) * 1e3, percentile(seconds, 1.0) * 1e3,
              mean(seconds) * 1e3);
}

// The bench's bare segment: the kept frames' geometry drawn back to back, bare.
// Overlapped, as the play loop runs: onto the window at its size, or into a target of
// each frame's own 3D size (`scaled`), and presented, each frame's time the gap
// between two (the GL finishing the last one counted in its time). Or finished one by
// one, offscreen at the window's size, as the bench measured it before.
enum class BareRun { Window, Scaled, Finished };

// Runs where the GL's drawing context is current (see run_bare_segment).
std::vector<double> time_bare(GlRenderer& renderer, DesktopFrontEnd& fe, const std::vector<BareFrame>& frames,
                              BareRun run, double& triangles, std::vector<double>* work = nullptr,
                              std::vector<double>* submitting = nullptr) {
  std::vector<double> seconds;
  const bool overlapped = run != BareRun::Finished;
  const int width = run == BareRun::Scaled ? 0 : renderer.width();
  const int height = run == BareRun::Scaled ? 0 : renderer.height();
  triangles = 0.0;
  fe.finish_gl();
  auto start = Clock::now();
  double cpu = process_cpu_seconds();
  for (const BareFrame& f : frames) {
    const auto submit_start = Clock::now();
    (void)renderer.scene().render_bare(f, width, height, run == BareRun::Window);
    if (submitting != nullptr) {
      submitting->push_back(seconds_since(submit_start));
    }
    triangles += renderer.scene().bare_triangles();
    if (overlapped) {
      fe.present();
    } else {
      fe.finish_gl();
    }
    const auto now = Clock::now();
    seconds.push_back(std::chrono::duration<double>(now - start).count());
    start = now;
    if (work != nullptr) {
      const double c = process_cpu_seconds();
      work->push_back(c - cpu);
      cpu = c;
    }
  }
  if (overlapped && !seconds.empty()) {
    fe.finish_gl();
    seconds.back() += seconds_since(start);
    if (work != nullptr && !work->empty()) {
      work->back() += process_cpu_seconds() - cpu;
    }
  }
  triangles /= std::max<double>(1.0, static_cast<double>(frames.size()));
  return seconds;
}

// The bare segments' frames, gathered over the day's drive.
struct BareFigures {
  std::size_t frames = 0;  // drawn again, over every segment
  int segments = 0;
  double triangles = 0.0;  // a frame's, summed over the frames
  std::vector<double> window;
  std::vector<double> scaled;
  std::vector<double> finished;
  std::vector<double> work;
  std::vector<double> submitting;
};

// Draws `kept` again bare, each way, on the GL's own thread as the play loop's frames
// are drawn, and adds the times to `bare`.
void run_bare_segment(const std::vector<BareFrame>& kept, DesktopFrontEnd& fe, BareFigures& bare) {
  if (kept.empty()) {
    return;
  }
  GlRenderer& renderer = fe.renderer();
  const auto append = [](std::vector<double>& to, const std::vector<double>& from) {
    to.insert(to.end(), from.begin(), from.end());
  };
  double triangles = 0.0;
  fe.run_on_gl([&] {
    std::vector<double> work;
    std::vector<double> submitting;
    append(bare.window, time_bare(renderer, fe, kept, BareRun::Window, triangles, &work, &submitting));
    append(bare.work, work);
    append(bare.submitting, submitting);
    append(bare.scaled, time_bare(renderer, fe, kept, BareRun::Scaled, triangles));
    append(bare.finished, time_bare(renderer, fe, kept, BareRun::Finished, triangles));
  });
  bare.triangles += triangles * static_cast<double>(kept.size());
  bare.frames += kept.size();
  ++bare.segments;
}

// What the bench's two drives of the route gathered, frame by frame, for its report.
struct RouteFigures {
  std::vector<double> frame;           // the gap between the starts of two frames
  std::vector<double> after_ten;       // the same, after the first 10 s
  std::vector<double> simulation;      // the game's logic
  std::vector<double> rendering;       // see drive_route
  std::vector<double> rendering_work;  // CPU of every thread a frame, the game's logic left out
  std::vector<double> presenting;
  std::vector<double> preparing;  // the threads' steps (see print_threads)
  std::vector<double> shadow_map;
  std::vector<double> pass;
  std::vector<double> ui;
  std::vector<double> gl_thread;  // the GL's thread's time a frame
  std::vector<double> waiting;    // the game's thread waiting for it
  std::vector<double> draws;
  std::vector<double> instances;
  std::vector<double> triangles;
  std::vector<double> full_triangles;
  std::vector<double> skipped_blocks;
  std::vector<double> casters;
  std::vector<double> moving_casters;
  std::vector<double> night_rendering;
  std::size_t fixed_redraws = 0;
  std::array<double, 4> details{};
  int blocks = 0;
  std::size_t adapted_frames = 0;
  int most_steps = 0;
  double day_distance = 0.0;
  double night_distance = 0.0;
  std::vector<BareFrame> kept;  // the day's frames the next bare segment draws again
  BareFigures bare;
};

// One measured day frame's renderer counts.
void record_frame(RouteFigures& route, const GlRenderer::FrameStats& stats, Runtime& runtime,
                  const DesktopFrontEnd& fe) {
  route.presenting.push_back(fe.present_seconds());
  route.gl_thread.push_back(fe.render_seconds());
  route.waiting.push_back(fe.wait_seconds());
  route.preparing.push_back(stats.prepare_seconds);
  route.shadow_map.push_back(stats.scene.shadow_seconds);
  route.pass.push_back(stats.scene.pass_seconds);
  route.ui.push_back(stats.ui_seconds);
  route.adapted_frames += runtime.globals().quality_steps > 0 ? 1 : 0;
  route.most_steps = std::max(route.most_steps, runtime.globals().quality_steps);
  route.draws.push_back(stats.draw_calls);
  route.instances.push_back(stats.scene.instances);
  route.triangles.push_back(stats.scene.triangles);
  route.full_triangles.push_back(stats.scene.full_triangles);
  route.skipped_blocks.push_back(stats.scene.blocks_skipped);
  route.casters.push_back(stats.scene.shadow_casters);
  route.moving_casters.push_back(stats.scene.moving_casters);
  route.fixed_redraws += stats.scene.fixed_shadow_drawn ? 1 : 0;
  route.blocks = stats.scene.blocks;
  for (std::size_t d = 0; d < route.details.size(); ++d) {
    route.details[d] += stats.scene.details[d];
  }
}

// Drives the route by day, then from its start again by night (the street lights and
// head lights on), so the two cost the same geometry. The play loop as it runs in the
// window: the GL's thread draws frame N while frame N + 1 runs and is prepared. A
// frame's time is the gap between the starts of two frames. Its rendering is the
// longer of the renderer's two steps: the GL's thread's time for a frame, or the
// preparation's on the game's thread (where there is no GL thread, the frame's time
// less its logic). Without --quality the level adapts as it does in play, fed the same
// frame times.
//
// The day's drive stops after each of its quarters to draw a sample of that quarter's
// frames again as a bare pass (see run_bare_segment), so that the bare pass runs
// under the same load as the frames it is set against, the other processes on the
// machine coming and going; the frames those stops interrupt are not counted.
RouteFigures drive_route(DesktopFrontEnd& fe, Runtime& runtime, const CommandLine& options) {
  RouteFigures route;
  FrameRules rules{options, !options.then_load.empty(), {}};
  GlRenderer& renderer = fe.renderer();
  const auto total = static_cast<std::size_t>(std::lround(options.bench / kStep));
  const std::size_t warm_up = static_cast<std::size_t>(std::lround(1.0 / kStep));
  // The bare segments redraw a sample of the route's frames, spread evenly over it.
  constexpr std::size_t kBareFrames = 240;
  constexpr std::size_t kBareSegments = 4;
  const std::size_t measured = total - std::min(total, warm_up);
  const std::size_t keep_every = std::max<std::size_t>(1, measured / kBareFrames);
  const auto ends_segment = [&](std::size_t f) {
    const std::size_t into = f + 1 - warm_up;
    return measured > 0 && into * kBareSegments / measured != (into - 1) * kBareSegments / measured;
  };
  std::size_t kept_total = 0;
  // A frame whose gap holds a bare segment is not counted, nor the next, which starts
  // with the GL idle rather than overlapped.
  int uncounted = 0;
  Autopilot* pilot = nullptr;
  std::unique_ptr<Autopilot> owned;
  auto previous_start = Clock::now();
  double previous_cpu = process_cpu_seconds();
  double previous_logic = 0.0;
  double previous_rendering = -1.0;  // none known: the frame's time less its logic
  const bool adapting = options.quality < 0;
  AdaptiveQuality adaptation;
  for (std::size_t f = 0; f <= 2 * total && !fe.closed() && runtime.failure().empty(); ++f) {
    const bool night = f > total;
    const auto start = Clock::now();
    const double cpu = process_cpu_seconds();
    const bool counted = uncounted == 0;
    uncounted = std::max(0, uncounted - 1);
    const double whole = std::chrono::duration<double>(start - previous_start).count();
    if (f > 0 && adapting && counted) {
      adapt_quality(runtime, adaptation, whole);
    }
    const double rendering = previous_rendering >= 0.0 ? previous_rendering : std::max(0.0, whole - previous_logic);
    if (night && f > total + warm_up) {
      route.night_rendering.push_back(rendering);
    } else if (!night && f > warm_up && counted) {
      route.frame.push_back(whole);
      if (static_cast<double>(f) * kStep > 10.0) {
        route.after_ten.push_back(whole);
      }
      route.simulation.push_back(previous_logic);
      route.rendering.push_back(rendering);
      route.rendering_work.push_back(std::max(0.0, cpu - previous_cpu - previous_logic));
    }
    if (f == 2 * total) {
      break;
    }
    if (f == total) {
      route.day_distance = pilot != nullptr ? pilot->distance() : 0.0;
      start_night_route(runtime);
      owned.reset();
      pilot = nullptr;
    }
    previous_start = start;
    previous_cpu = cpu;
    // Only the frames the bare segments draw again keep a copy of their geometry, so
    // the copying does not weigh on the others.
    const bool keep = f >= warm_up && f < total && (f - warm_up) % keep_every == 0 && kept_total < kBareFrames;
    renderer.scene().set_keep_bare_frame(keep);
    fe.frame(runtime, kStep, [&](Runtime& r) {
      rules.apply(r);
      if (pilot == nullptr && CityBuilder::instance && !CityBuilder::instance->route().empty()) {
        owned = std::make_unique<Autopilot>(CityBuilder::instance->route());
        pilot = owned.get();
      }
      SceneObject* car = GameplayHandler::instance ? GameplayHandler::instance->playerCar.get() : nullptr;
      if (pilot != nullptr && car != nullptr) {
        pilot->drive(r.input(), *car, kStep);
      }
    });
    const GlRenderer::FrameStats& stats = renderer.last_frame();
    const double preparing = renderer.prepare_seconds();
    previous_logic = std::max(0.0, fe.advance_seconds() - preparing);
    previous_rendering = fe.threaded() ? std::max(fe.render_seconds(), preparing) : -1.0;
    if (f < warm_up || f >= total) {
      continue;
    }
    if (counted) {
      record_frame(route, stats, runtime, fe);
    }
    if (keep && renderer.scene().last_frame().valid) {
      route.kept.push_back(renderer.scene().last_frame());
      ++kept_total;
    }
    if (ends_segment(f) && !route.kept.empty()) {
      run_bare_segment(route.kept, fe, route.bare);
      route.kept.clear();
      uncounted = 2;
    }
  }
  route.night_distance = pilot != nullptr ? pilot->distance() : 0.0;
  return route;
}

// Where the two threads spend a frame, in means so that the steps add up: a software
// GL sets up every vertex and triangle on the thread that hands them over, so what the
// GL's thread does bounds the frame more often than the GL's own rasteriser threads
// do, and the game's thread runs the logic and prepares the next frame meanwhile. A
// picture drawn into a target of its own (scaled, or through the edge filter) is
// `held` until the next frame presents it, and the UI goes over it then: the UI's time
// is then presenting's.
void print_threads(const RouteFigures& route, bool held, const DesktopFrontEnd& fe) {
  const double logic = mean(route.simulation) * 1e3;
  const double preparing = mean(route.preparing) * 1e3;
  const double waiting = mean(route.waiting) * 1e3;
  const double frame = mean(route.frame) * 1e3;
  const double shadow = mean(route.shadow_map) * 1e3;
  const double pass = mean(route.pass) * 1e3;
  const double ui = held ? 0.0 : mean(route.ui) * 1e3;
  const double presenting = mean(route.presenting) * 1e3;
  const double gl = mean(route.gl_thread) * 1e3;
  std::printf("%-14s means a frame: logic %.2f + preparing %.2f + waiting for the GL's thread %.2f = %.2f ms\n",
              "game's thread", logic, preparing, waiting, logic + preparing + waiting);
  std::printf("%-14s of the frame's %.2f; preparing: the walk, culling and grouping, and the UI's layout\n", "", frame);
  char ui_step[32] = "";
  if (!held) {
    std::snprintf(ui_step, sizeof ui_step, " + UI %.2f", ui);
  }
  if (fe.presents_apart()) {
    std::printf("%-14s means a frame: shadow map %.2f + 3D pass %.2f%s = %.2f ms of its %.2f (the rest: %s\n",
                "GL's thread", shadow, pass, ui_step, shadow + pass + ui, gl,
                held ? "the held picture" : "handing the picture");
    std::printf("%-14s %son to the presenting thread, waiting for it when it is still at the frame before)\n", "",
                held ? "and the UI put onto the window itself, and handing the frame " : "");
    std::printf("%-14s means a frame: %.2f ms to wait for the picture%sswap\n", "presenting", presenting,
                held ? " and " : ", copy it onto the window and ");
    return;
  }
  std::printf("%-14s means a frame: shadow map %.2f + presenting the frame before %.2f + 3D pass %.2f%s\n",
              fe.threaded() ? "GL's thread" : "then, drawing", shadow, presenting, pass, ui_step);
  std::printf("%-14s = %.2f ms of its %.2f; presenting: the swap, which waits for the GL to finish that frame%s\n", "",
              shadow + presenting + pass + ui, gl, held ? "," : "");
  if (held) {
    std::printf("%-14s after its held picture is put on the window with the UI over it\n", "");
  }
  if (!fe.threaded()) {
    std::printf("%-14s (no second GL context: drawn on the game's thread, after preparing)\n", "");
  }
}

// The day's drive: the level, the adaptation, the times and the renderer's counts.
void print_day(const RouteFigures& route, DesktopFrontEnd& fe, Runtime& runtime, const CommandLine& options) {
  GlRenderer& renderer = fe.renderer();
  const QualityLevel& quality = current_quality(runtime);
  const GlRenderer::FrameStats& last = renderer.last_frame();
  std::printf("bench: %.0f s at %dx%d, quality %d (%s: %d%% resolution, %s, draw distance %.0f m, %s)\n", options.bench,
              renderer.width(), renderer.height(), runtime.globals().quality_level, std::string(quality.name).c_str(),
              static_cast<int>(std::lround(quality.resolution_scale * 100.0F)),
              quality.shadows ? ("shadows " + std::to_string(quality.shadow_resolution)).c_str() : "no shadows",
              quality.draw_distance, last.scene.smooth_edges ? "edges smoothed" : "edges as drawn");
  std::printf("renderer: %s; %zu frames measured after the first second; driven %.0f m\n",
              fe.window().renderer_name().c_str(), route.frame.size(), route.day_distance);
  if (route.day_distance <= 0.0) {
    std::printf("note: no city route or no player vehicle: the truck stood still\n");
  }
  if (options.quality < 0) {
    std::printf("adaptation:    on; %s for %.0f%% of the frames (at most %d of %d steps, %d at the end)\n",
                (std::string(quality_level(runtime.globals().quality_level).name) + " (adapted)").c_str(),
                route.frame.empty()
                    ? 0.0
                    : 100.0 * static_cast<double>(route.adapted_frames) / static_cast<double>(route.frame.size()),
                route.most_steps, AdaptiveQuality::step_count(runtime.globals().quality_level),
                runtime.globals().quality_steps);
  } else {
    std::printf("adaptation:    off (--quality holds the level)\n");
  }
  const std::vector<double>& frame = route.frame;
  print_ms("frame time", frame);
  const double p50 = percentile(frame, 0.5);
  const auto over = [&](double limit) {
    return std::count_if(frame.begin(), frame.end(), [&](double s) { return s > limit; });
  };
  std::printf("%-14s over 16.7 ms: %ld (%.1f%%)   over 33.3 ms: %ld   worst / median: %.2f\n", "slow frames",
              over(1.0 / 60.0), frame.empty() ? 0.0 : 100.0 * static_cast<double>(over(1.0 / 60.0)) / frame.size(),
              over(1.0 / 30.0), p50 > 0.0 ? percentile(frame, 1.0) / p50 : 0.0);
  if (!route.after_ten.empty()) {
    const auto slow =
        std::count_if(route.after_ten.begin(), route.after_ten.end(), [](double s) { return s > 1.0 / 60.0; });
    std::printf("%-14s after the first 10 s: %.1f%% over 16.7 ms (%ld of %zu)\n", "",
                100.0 * static_cast<double>(slow) / static_cast<double>(route.after_ten.size()), slow,
                route.after_ten.size());
  }
  print_ms("simulation", route.simulation);
  print_ms("rendering", route.rendering);
  print_ms("presenting", route.presenting);
  print_threads(route,
                last.scene.smooth_edges || last.scene.render_width != renderer.width() ||
                    last.scene.render_height != renderer.height(),
                fe);
  std::printf("%-14s mean %.0f   max %.0f   (3D instances drawn: mean %.0f, triangles: mean %.0f)\n", "draw calls",
              mean(route.draws), percentile(route.draws, 1.0), mean(route.instances), mean(route.triangles));
  const double frames = std::max<double>(1.0, static_cast<double>(route.draws.size()));
  std::printf("%-14s per frame: full %.0f   coarse %.0f   far %.0f   dropped %.0f;  blocks skipped %.0f of %d\n",
              "detail", route.details[0] / frames, route.details[1] / frames, route.details[2] / frames,
              route.details[3] / frames, mean(route.skipped_blocks), route.blocks);
  std::printf(
      "%-14s %.0f triangles a frame where every instance at full detail would be %.0f (%.0f%% fewer)\n", "",
      mean(route.triangles), mean(route.full_triangles),
      mean(route.full_triangles) > 0.0 ? 100.0 * (1.0 - mean(route.triangles) / mean(route.full_triangles)) : 0.0);
  std::printf(
      "%-14s casters a frame: mean %.0f, of them moving %.0f; the blocks' casters drawn again in %.1f%% of the "
      "frames\n",
      "shadow map", mean(route.casters), mean(route.moving_casters),
      route.casters.empty()
          ? 0.0
          : 100.0 * static_cast<double>(route.fixed_redraws) / static_cast<double>(route.casters.size()));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%-14s %.1f MB\n", "peak memory", static_cast<double>(usage.ru_maxrss) / 1024.0);
}

// The bare segments: the same geometry with the least the GL needs, overlapped like
// the play loop, then finished frame by frame; and the ratios of the game's rendering
// to it, in time and in work.
void print_bare(const RouteFigures& route, DesktopFrontEnd& fe) {
  const GlRenderer& renderer = fe.renderer();
  const BareFigures& figures = route.bare;
  const std::vector<double>& bare = figures.window;
  const std::vector<double>& bare_scaled = figures.scaled;
  const std::vector<double>& bare_finished = figures.finished;
  const std::vector<double>& bare_work = figures.work;
  const std::vector<double>& bare_submitting = figures.submitting;
  const double bare_triangles = figures.triangles / std::max<double>(1.0, static_cast<double>(figures.frames));
  const GlRenderer::FrameStats& last = renderer.last_frame();
  std::printf(
      "bare segments: %zu of the route's frames drawn again in %d stops spread over the day's drive,\n"
      "               one instanced draw per shape and detail, no shadows, sky, fog, UI or blending\n",
      figures.frames, figures.segments);
  print_ms("bare pass", bare);
  std::printf("%-14s onto the window at %dx%d, presented, overlapped as the play loop; %.0f triangles a frame\n", "",
              renderer.width(), renderer.height(), bare_triangles);
  std::printf("%-14s handed to the GL in %.2f ms a frame (mean), where the game's 3D pass takes %.2f\n", "",
              mean(bare_submitting) * 1e3, mean(route.pass) * 1e3);
  print_ms("bare, scaled", bare_scaled);
  std::printf("%-14s the same at the 3D pass's %dx%d, offscreen\n", "", last.scene.render_width,
              last.scene.render_height);
  print_ms("bare, finished", bare_finished);
  std::printf("%-14s offscreen at %dx%d, each frame finished before the next (as measured before frames overlapped)\n",
              "", renderer.width(), renderer.height());
  const auto ratio = [&](const std::vector<double>& of, const std::vector<double>& base, const char* label,
                         const char* note) {
    const double at_medians = percentile(base, 0.5) > 0.0 ? percentile(of, 0.5) / percentile(base, 0.5) : 0.0;
    const double of_means = mean(base) > 0.0 ? mean(of) / mean(base) : 0.0;
    std::printf("%-14s %.2f at the medians, %.2f of the means%s\n", label, at_medians, of_means, note);
  };
  ratio(route.rendering, bare, "render / bare", "");
  ratio(route.rendering, bare_scaled, "  (scaled)", "");
  // The whole frame, the game's logic and all, against the bare frames.
  ratio(route.frame, bare, "frame / bare", " (the whole frame, logic included)");
  // The same comparison in work done rather than time passed: what a loaded machine
  // does to the wall-clock figures above, it does not do to these.
  print_ms("render work", route.rendering_work);
  print_ms("bare work", bare_work);
  std::printf(
      "%-14s %.2f at the medians, %.2f of the means (CPU of every thread, the GL's included)\n", "work / bare",
      percentile(bare_work, 0.5) > 0.0 ? percentile(route.rendering_work, 0.5) / percentile(bare_work, 0.5) : 0.0,
      mean(bare_work) > 0.0 ? mean(route.rendering_work) / mean(bare_work) : 0.0);
}

void print_night(const RouteFigures& route) {
  std::printf("night route:   the same route again by night, driven %.0f m (by day %.0f m)\n", route.night_distance,
              route.day_distance);
  print_ms("night render", route.night_rendering);
  const double day_median = percentile(route.rendering, 0.5);
  std::printf("%-14s %.2f at the medians, %.2f of the means\n", "night / day",
              day_median > 0.0 ? percentile(route.night_rendering, 0.5) / day_median : 0.0,
              mean(route.rendering) > 0.0 ? mean(route.night_rendering) / mean(route.rendering) : 0.0);
}

int run_bench(DesktopFrontEnd& fe, Runtime& runtime, const CommandLine& options) {
  const double load_before = one_minute_load();
  const RouteFigures route = drive_route(fe, runtime, options);
  fe.renderer().scene().set_keep_bare_frame(false);
  if (!runtime.failure().empty()) {
    std::cerr << "trashroute: " << runtime.failure() << "\n";
    return 1;
  }
  print_day(route, fe, runtime, options);
  print_bare(route, fe);
  print_night(route);
  constexpr double kMenuSeconds = 5.0;
  const MenuIdle menu = measure_menu_idle(fe, runtime, kMenuSeconds);
  if (menu.loaded) {
    std::printf("menu idle:     %.3f cores over %.0f s at the main menu, paced as in play (%d of %d frames drawn)\n",
                menu.cores, kMenuSeconds, menu.drawn, menu.frames);
  } else {
    std::printf("menu idle:     the main menu did not load\n");
  }
  const double load_after = one_minute_load();
  if (load_before >= 0.0 && load_after >= 0.0) {
    std::printf(
        "machine load:  1-minute average %.2f as the bench began, %.2f at its end (the wall times move with it)\n",
        load_before, load_after);
  } else {
    std::printf("machine load:  not known here\n");
  }
  return 0;
}

// The window's play loop until the window closes or Ctrl+C: frames paced to the display
// (the swap may not wait for it), the quality adapting to hold the frame budget unless
// the command line holds a level. False when the game failed.
bool play_in_window(DesktopFrontEnd& fe, Runtime& runtime, const CommandLine& options, bool recording) {
  FrameRules rules{options, !options.then_load.empty(), {}};
  // Ctrl+C or a polite kill ends the run as closing the window does: the profile is
  // checkpointed and a recording is written.
  g_stop_requested = 0;
  std::signal(SIGINT, request_stop);
  std::signal(SIGTERM, request_stop);
  FramePacer pacer(fe.window().refresh_rate());
  // A menu that has not changed is not drawn again.
  fe.renderer().set_skip_unchanged(!recording);
  const auto epoch = Clock::now();
  const bool adapting = options.quality < 0;
  AdaptiveQuality adaptation;
  auto last = Clock::now();
  while (!fe.closed() && g_stop_requested == 0) {
    const auto now = Clock::now();
    // A long stall (a dragged window, a breakpoint) counts as one slow frame. While
    // recording, every frame is the fixed step, as a replay runs it; the frames are
    // paced to it below.
    const double dt = recording ? kStep : std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, 0.1);
    last = now;
    fe.frame(runtime, dt, [&](Runtime& r) { rules.apply(r); });
    if (!runtime.failure().empty()) {
      return false;
    }
    if (adapting) {
      // The frame's own work, presenting included, without the wait that paces it. Where
      // the swaps wait for the display, every frame lasts a refresh or more whatever it
      // cost, so what its threads worked on it stands in.
      adapt_quality(runtime, adaptation, fe.display_paces() ? fe.busy_seconds() : seconds_since(now));
    }
    if (recording) {
      if (const double spent = seconds_since(now); spent < kStep) {
        std::this_thread::sleep_for(std::chrono::duration<double>(kStep - spent));
      }
    } else if (const double wait = pacer.wait_after(seconds_since(epoch)); wait > 0.0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
  }
  return true;
}

}  // namespace

int run_desktop(const CommandLine& options) {
  GameOptions game_options;
  game_options.data_dir = options.data_dir;
  for (const auto& [name, value] : options.settings) {
    game_options.settings.push_back(SettingOverride{name, value});
  }
  // The game outlives the front-end: the front-end's sound device and GL objects serve
  // the game's runtime and must go first.
  Game game(game_options, std::make_unique<DesktopHost>());
  FrontEndSettings settings;
  settings.window.width = options.width;
  settings.window.height = options.height;
  settings.window.fullscreen = options.fullscreen;
  const bool measuring = options.bench > 0.0 || !options.screenshot.empty() || !options.capture.empty();
  settings.window.vsync = options.vsync && !measuring;
  settings.window.resizable = !measuring;
  settings.sound = options.sound && options.screenshot.empty() && options.capture.empty();
  settings.pause_on_focus_loss = options.pause_on_focus_loss && !measuring;
  std::string error;
  std::unique_ptr<DesktopFrontEnd> fe = DesktopFrontEnd::open(settings, error);
  if (fe == nullptr) {
    std::cerr << "trashroute: " << error << "\n  (trashroute --headless runs without a window)\n";
    return 1;
  }
  if (!game.refusal().empty()) {
    std::cerr << "trashroute: " << game.refusal() << "\n";
    if (!measuring) {
      fe->show_error(game.refusal());
    }
    return 1;
  }
  if (!options.script.empty()) {
    return run_scripted_screenshot(*fe, game, options);
  }
  std::string scene = options.scene;
  if (scene.empty() && (options.bench > 0.0 || options.drive_level || !options.capture.empty())) {
    scene = "Gameplay";
  }
  RunRecorder recorder;
  const bool recording = !options.record.empty();
  if (recording) {
    recorder.begin(game, scene, game_options.settings);
  }
  // The player is told why the game stops; a measuring run (screenshot, benchmark)
  // has nobody to close a message box, so its error line is enough.
  auto stop_with_failure = [&]() {
    const std::string reason = game.runtime() != nullptr && !game.runtime()->failure().empty()
                                   ? game.runtime()->failure()
                                   : std::string("the game could not start");
    std::cerr << "trashroute: " << reason << "\n";
    if (!measuring) {
      fe->show_error(reason);
    }
    return 1;
  };
  if (!game.start(scene)) {
    return stop_with_failure();
  }
  Runtime& runtime = *game.runtime();
  if (recording) {
    // Before the front-end joins, so its first event (the screen's size) is recorded.
    recorder.attach(runtime);
  }
  fe->attach(runtime);
  if (options.quality >= 0) {
    // Held for the frame drawn too: a scene that applies the profile's level as it
    // starts would otherwise draw that one frame at the profile's level.
    fe->renderer().set_before_render([quality = options.quality](Runtime& r) {
      if (r.globals().quality_level != quality) {
        (void)set_quality_level(r, quality);
      }
    });
  }
  if (!options.screenshot.empty()) {
    return run_screenshot(*fe, runtime, options);
  }
  if (!options.capture.empty()) {
    return run_capture(*fe, runtime, options);
  }
  if (options.bench > 0.0) {
    return run_bench(*fe, runtime, options);
  }
  if (!play_in_window(*fe, runtime, options, recording)) {
    return stop_with_failure();
  }
  log_info("window closed: quitting");
  if (recording) {
    std::string error;
    if (!recorder.write(runtime, options.record, error)) {
      std::cerr << "trashroute: " << error << "\n";
      return 1;
    }
    std::cout << "recorded " << runtime.time().frame_count << " frames to " << options.record << "\n";
    // The state a replay of the recording ends in, to compare with its digest.
    std::cout << state_digest(runtime) << "\n";
  }
  return 0;
}

}  // namespace tr
