// Frame cost of the cross-promotion catalogue's downloads, as the frame loop sees it.
//
// Target: a frame in which a download completes costs no more than a frame without
// one. Frames of the game in its main menu are timed through 50 first-start catalogue
// downloads of a promotion card (the sample catalogue's descriptor and icons from a
// local server on 127.0.0.1, written to the cache, the chosen icon decoded), and after
// each download as many frames again with nothing in flight. The p99 of the two should
// match within noise; the run prints both and their ratio.
//
// Both kinds of frame are paced alike, with the same pause between frames as a game
// has while it waits for the display: a frame that follows a pause runs with colder
// caches than one run straight after another, so timing the quiet frames back to back
// would flatter them. Taking the quiet frames round by round, between the downloads,
// keeps a change in the machine's load from falling on one side only.
//
// Usage: tr_bench_crosspromo [downloads]   (default 50)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "bench/Percentiles.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextFile.h"
#include "platform/web/WebRequests.h"
#include "services/SelfCrossPromotionHandler.h"
#include "tests/support/LocalWebServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60.0;
constexpr auto kPause = std::chrono::milliseconds(1);

struct Bench {
  tr::Runtime* runtime = nullptr;
  tr::WebRequests* web = nullptr;
  fs::path dir;

  // One frame, timed into `micros`, then the pause before the next.
  void frame(std::vector<double>& micros) const {
    const auto start = Clock::now();
    runtime->advance(kFrame);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    std::this_thread::sleep_for(kPause);
  }

  tr::SceneObject& card() {
    tr::SceneObject& o = runtime->survivors().create_object("Card");
    tr::SceneObject& image = runtime->survivors().create_object("PromoImage");
    image.set_parent(&o);
    tr::SceneObject& play = runtime->survivors().create_object("PlayBtn");
    play.set_parent(&o);
    auto& handler = o.add_component<tr::SelfCrossPromotionHandler>();
    handler.logOn = false;
    handler.PromoImage = &image.add_component<tr::Image>();
    handler.PlayBtn = &play.add_component<tr::Button>();
    return o;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int downloads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  const fs::path content = fs::path(TR_CONTENT_DIR) / "crosspromo";
  tr::test::LocalWebServer server;
  if (!server.server().set_mount_point("/", content.string()) || !server.start()) {
    std::fprintf(stderr, "tr_bench_crosspromo: cannot serve %s on 127.0.0.1\n", content.c_str());
    return 1;
  }
  Bench b;
  b.dir = fs::temp_directory_path() / ("trashroute-bench-crosspromo-" + std::to_string(::getpid()));
  fs::remove_all(b.dir);
  fs::create_directories(b.dir);
  tr::Log::global().set_echo_to_stderr(false);
  tr::GameOptions options;
  options.data_dir = b.dir / "game";
  options.content_dir = TR_CONTENT_DIR;
  options.settings = {{"configFileUrl", server.url("/catalogue.json")}};
  auto game = std::make_unique<tr::Game>(options);
  if (!game->start("MainMenu")) {
    std::fprintf(stderr, "tr_bench_crosspromo: the main menu does not start\n");
    return 1;
  }
  b.runtime = game->runtime();
  b.web = b.runtime->system<tr::WebRequests>();
  b.dir = options.data_dir;
  // The menu's own card downloads first; the rounds below start from its end.
  for (int f = 0; f < 600; ++f) {
    b.runtime->advance(kFrame);
    b.web->wait(1);
  }

  int failed = 0;
  std::vector<double> during_micros;
  std::vector<double> idle_micros;
  tr::SceneObject* card = nullptr;
  for (int i = 0; i < downloads; ++i) {
    if (card != nullptr) {
      // The last round's card goes in a frame of its own, untimed: taking the card
      // down is not part of a download.
      b.runtime->destroy(*card);
      b.runtime->advance(kFrame);
    }
    for (const auto& e : fs::directory_iterator(b.dir)) {
      if (e.path().filename().string().rfind("SelfCrossPromo", 0) == 0 ||
          e.path().filename().string().rfind("Omvara_", 0) == 0) {
        fs::remove(e.path());
      }
    }
    tr::SelfCrossPromotionHandler::_updatesChecked = false;
    card = &b.card();
    const std::size_t first = during_micros.size();
    // Until the download and its cache writes are done: the frames only pick up what the
    // web service's threads finished meanwhile.
    int quiet = 0;
    for (int f = 0; f < 100000 && quiet < 10; ++f) {
      b.frame(during_micros);
      quiet = b.web->requests_in_flight() > 0 ? 0 : quiet + 1;
    }
    failed += fs::exists(b.dir / "Omvara_SelfCrossPromo.json") ? 0 : 1;
    for (std::size_t f = first; f < during_micros.size(); ++f) {
      b.frame(idle_micros);
    }
  }
  const tr::bench::Percentiles during = tr::bench::percentiles(during_micros);
  const tr::bench::Percentiles idle = tr::bench::percentiles(idle_micros);
  std::printf("frames without downloads:        %6zu  p50 %8.1f us  p99 %8.1f us\n", idle_micros.size(), idle.p50,
              idle.p99);
  std::printf("frames during %3d downloads:     %6zu  p50 %8.1f us  p99 %8.1f us\n", downloads, during_micros.size(),
              during.p50, during.p99);
  std::printf("during / without:                        p50 %8.2f     p99 %8.2f\n", during.p50 / idle.p50,
              during.p99 / idle.p99);
  if (failed > 0) {
    std::printf("%d of %d downloads did not complete\n", failed, downloads);
  }
  game.reset();
  fs::remove_all(b.dir.parent_path());
  return failed == 0 ? 0 : 1;
}
