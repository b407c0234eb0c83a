// trashroute: the game's executable. Headless for now: runs the demo or an
// automation scenario without a window.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Game.h"
#include "platform/automation/Harness.h"
#include "platform/core/Log.h"
#include "shell/LoadingManager.h"

namespace {

constexpr const char* kUsage =
    "usage: trashroute [--headless] [--data-dir DIR] [--script FILE] [--scene NAME] [--log-level debug|info|error]\n"
    "  --headless        run without a window (60 frames per simulated second, never sleeping)\n"
    "  --data-dir DIR    keep the profile and the log in DIR\n"
    "  --script FILE     run an automation scenario (see docs/automation.md) and exit\n"
    "  --scene NAME      start in scene NAME instead of the start-up screen\n"
    "  --log-level L     the lowest level of log lines printed\n"
    "  --help            show this text\n";

struct Options {
  bool headless = true;
  std::string data_dir;
  std::string script;
  std::string scene;
  tr::LogLevel log_level = tr::LogLevel::Info;
};

// Parses the command line; nullopt after printing the usage (exit status in `status`).
std::optional<Options> parse(int argc, char** argv, int& status) {
  Options o;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        std::cerr << "trashroute: " << a << " needs a value\n" << kUsage;
        return false;
      }
      out = std::string(args[++i]);
      return true;
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      status = 0;
      return std::nullopt;
    }
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--data-dir") {
      if (!value(o.data_dir)) {
        status = 2;
        return std::nullopt;
      }
    } else if (a == "--script") {
      if (!value(o.script)) {
        status = 2;
        return std::nullopt;
      }
    } else if (a == "--scene") {
      if (!value(o.scene)) {
        status = 2;
        return std::nullopt;
      }
    } else if (a == "--log-level") {
      std::string level;
      if (!value(level)) {
        status = 2;
        return std::nullopt;
      }
      if (level == "debug") {
        o.log_level = tr::LogLevel::Debug;
      } else if (level == "info") {
        o.log_level = tr::LogLevel::Info;
      } else if (level == "error") {
        o.log_level = tr::LogLevel::Error;
      } else {
        std::cerr << "trashroute: unknown log level " << level << "\n" << kUsage;
        status = 2;
        return std::nullopt;
      }
    } else {
      std::cerr << "trashroute: unknown option " << a << "\n" << kUsage;
      status = 2;
      return std::nullopt;
    }
  }
  return o;
}

// Runs frames until `done` or `seconds` of simulated time pass, printing scene changes.
void run_until(tr::Runtime& runtime, double seconds, std::string& last_scene, const std::function<bool()>& done) {
  const double end = runtime.time().unscaled_time + seconds;
  while (runtime.time().unscaled_time < end && !runtime.host().quit_requested()) {
    runtime.advance(tr::Harness::kFrameSeconds);
    const std::string now = runtime.active_scene() != nullptr ? runtime.active_scene()->name() : "";
    if (now != last_scene) {
      last_scene = now;
      std::cout << "scene: " << now << " (at " << runtime.time().unscaled_time << " s)\n" << std::flush;
    }
    if (done && done()) {
      return;
    }
  }
}

int run_demo(tr::Game& game, const std::string& scene) {
  if (!game.start(scene)) {
    return 1;
  }
  tr::Runtime& runtime = *game.runtime();
  std::string last = runtime.active_scene()->name();
  std::cout << "scene: " << last << "\n";
  auto in_scene = [&](const char* name) { return [&runtime, name] { return runtime.active_scene()->name() == name; }; };
  run_until(runtime, 30.0, last, in_scene("MainMenu"));
  run_until(runtime, 1.0, last, nullptr);
  if (tr::LoadingManager::instance) {
    std::cout << "main menu: play\n";
    tr::LoadingManager::instance->LoadScene("Gameplay");
  }
  run_until(runtime, 30.0, last, in_scene("Gameplay"));
  run_until(runtime, 5.0, last, nullptr);
  std::cout << "demo finished in " << last << "\n";
  return last == "Gameplay" ? 0 : 1;
}

int run_script(tr::Game& game, const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "trashroute: cannot read scenario " << file << "\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  tr::HarnessTarget target;
  target.runtime = [&game] { return game.runtime(); };
  target.store = &game.store();
  target.start = [&game](const std::string& scene) { return game.start(scene); };
  tr::Harness harness(target, std::cout);
  return harness.run(text.str()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  const auto options = parse(argc, argv, status);
  if (!options) {
    return status;
  }
  tr::Log::global().set_threshold(options->log_level);
  tr::GameOptions game_options;
  game_options.data_dir = options->data_dir;
  tr::Game game(game_options);
  if (!options->script.empty()) {
    return run_script(game, options->script);
  }
  return run_demo(game, options->scene);
}
