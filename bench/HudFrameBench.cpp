// Headless frame cost of the gameplay scene with its full HUD, loaded from the game's
// own content: while driving, with the pause screen (and its settings panel) up, and
// during a checkpoint mission's count-down.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "app/Game.h"
#include "gameplay/GameplayUIManager.h"
#include "platform/core/Log.h"

namespace tr {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A started game in the gameplay scene, with its profile in a scratch folder.
struct Session {
  Session() {
    Log::global().set_threshold(LogLevel::Error);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    GameOptions options;
    options.data_dir = dir;
    game = std::make_unique<Game>(options);
    ok = game->start("Gameplay");
    for (int i = 0; ok && i < 30; ++i) {
      game->runtime()->advance(kFrame);
    }
  }
  ~Session() {
    game.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  [[nodiscard]] GameplayUIManager* hud() const { return GameplayUIManager::instance.get(); }

  std::filesystem::path dir = std::filesystem::temp_directory_path() / "tr_bench_hud";
  std::unique_ptr<Game> game;
  bool ok = false;
};

void BM_HudFrameDriving(benchmark::State& state) {
  Session s;
  if (!s.ok || s.hud() == nullptr) {
    state.SkipWithError("the gameplay scene did not start");
    return;
  }
  for (auto _ : state) {
    s.game->runtime()->advance(kFrame);
  }
}
BENCHMARK(BM_HudFrameDriving);

void BM_HudFramePaused(benchmark::State& state) {
  Session s;
  if (!s.ok || s.hud() == nullptr) {
    state.SkipWithError("the gameplay scene did not start");
    return;
  }
  s.hud()->Pause();
  for (auto _ : state) {
    s.game->runtime()->advance(kFrame);
  }
}
BENCHMARK(BM_HudFramePaused);

// The count-down runs 6.5 s of game time; the mission is restarted (left and started
// again) outside the timed part whenever it ends.
void BM_HudFrameCountdown(benchmark::State& state) {
  Session s;
  if (!s.ok || s.hud() == nullptr) {
    state.SkipWithError("the gameplay scene did not start");
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    if (frame % 360 == 0) {
      state.PauseTiming();
      s.hud()->LeaveMission();
      s.hud()->StartMission();
      state.ResumeTiming();
    }
    s.game->runtime()->advance(kFrame);
    ++frame;
  }
}
BENCHMARK(BM_HudFrameCountdown);

}  // namespace
}  // namespace tr

BENCHMARK_MAIN();
