// trashroute: the game's executable. Opens the game's window; headless, it runs the
// demo or an automation scenario.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "app/DesktopRun.h"
#include "app/Game.h"
#include "app/LevelPilot.h"
#include "app/Replay.h"
#include "platform/automation/Harness.h"
#include "platform/core/Log.h"
#include "shell/LoadingManager.h"

namespace {

// Runs frames until `done` or `seconds` of simulated time pass, printing scene changes;
// stops early when the game cannot go on (Runtime::failure).
void run_until(tr::Runtime& runtime, double seconds, std::string& last_scene, const std::function<bool()>& done) {
  // The limit is counted from the current time, so successive calls each get their full allowance.
  const double end = runtime.time().unscaled_time + seconds;
  // Nothing tells the caller which condition ended the loop; callers look at last_scene and
  // Runtime::failure() afterwards.
  while (runtime.time().unscaled_time < end && !runtime.host().quit_requested() && runtime.failure().empty()) {
    runtime.advance(tr::Harness::kFrameSeconds);
    const std::string now = runtime.active_scene() != nullptr ? runtime.active_scene()->name() : "";
    // Scenes are compared by name, so loading the same scene again prints nothing. last_scene
    // belongs to the caller and carries over between calls, so a change is not announced twice.
    if (now != last_scene) {
      last_scene = now;
      std::cout << "scene: " << now << " (at " << runtime.time().unscaled_time << " s)\n" << std::flush;
    }
    // Tested after the frame, so a condition that already holds still costs one frame. An empty
    // function means running for the whole time.
    if (done && done()) {
      return;
    }
  }
}

// The reason the game stopped, told as the game's one error line; 1.
int failed(const tr::Game& game) {
  // There may be no runtime at all when starting failed, and a runtime may have no reason to give;
  // both cases get the general message.
  const tr::Runtime* runtime = game.runtime();
  const std::string reason = runtime != nullptr ? runtime->failure() : std::string();
  std::cerr << "trashroute: " << (reason.empty() ? std::string("the game could not start") : reason) << "\n";
  return 1;
}

// Boots to the main menu and plays, or, with --load, loads that scene through the
// loading panel as the window does.
int run_demo(tr::Game& game, const std::string& scene, const std::string& then_load) {
  // With then_load the wait is for the loading manager and then for that scene; without it the
  // route is MainMenu, then Gameplay. Both routes return 0 only if the last scene seen is the one
  // aimed at.
  if (!game.start(scene)) {
    return failed(game);
  }
  tr::Runtime& runtime = *game.runtime();
  std::string last = runtime.active_scene()->name();
  std::cout << "scene: " << last << "\n";
  // The name is moved into the returned function, so it outlives this call. The runtime is held by
  // reference and must outlive the test.
  auto in_scene = [&](std::string name) {
    return [&runtime, name = std::move(name)] { return runtime.active_scene()->name() == name; };
  };
  if (!then_load.empty()) {
    run_until(runtime, 30.0, last,
              [&runtime] { return runtime.time().frame_count > 1 && tr::LoadingManager::instance; });
    if (tr::LoadingManager::instance) {
      tr::LoadingManager::instance->LoadScene(then_load);
    }
    run_until(runtime, 30.0, last, in_scene(then_load));
    // Keeps running after the scene appears, so a failure in its first two seconds, or a move to
    // another scene, still affects the result.
    run_until(runtime, 2.0, last, nullptr);
    if (!runtime.failure().empty()) {
      return failed(game);
    }
    std::cout << "finished in " << last << "\n";
    return last == then_load ? 0 : 1;
  }
  // Running out of time here is not an error in itself; the final scene check decides.
  run_until(runtime, 30.0, last, in_scene("MainMenu"));
  run_until(runtime, 1.0, last, nullptr);
  if (tr::LoadingManager::instance) {
    std::cout << "main menu: play\n";
    tr::LoadingManager::instance->LoadScene("Gameplay");
  }
  run_until(runtime, 30.0, last, in_scene("Gameplay"));
  run_until(runtime, 5.0, last, nullptr);
  if (!runtime.failure().empty()) {
    return failed(game);
  }
  std::cout << "demo finished in " << last << "\n";
  return last == "Gameplay" ? 0 : 1;
}

// Drives the chosen level with the autopilot until its complete panel shows.
int run_level_drive(tr::Game& game, const std::string& scene) {
  // Without a scene name the drive starts in Gameplay directly, passing over the menu.
  if (!game.start(scene.empty() ? "Gameplay" : scene)) {
    return failed(game);
  }
  tr::Runtime& runtime = *game.runtime();
  tr::LevelPilot pilot;
  constexpr double kGiveUpSeconds = 300.0;
  // The clock may not be at zero after starting, so both the limit and the reported time are
  // differences from this value.
  const double start = runtime.time().unscaled_time;
  while (runtime.time().unscaled_time - start < kGiveUpSeconds && !pilot.no_route() && runtime.failure().empty()) {
    // The pilot acts before the frame advances and is given the same time step, so its controls
    // are in place for that frame.
    pilot.drive(runtime, tr::Harness::kFrameSeconds);
    runtime.advance(tr::Harness::kFrameSeconds);
    if (tr::LevelPilot::level_complete()) {
      // Prints -1 when the pilot has no level number.
      std::cout << "level " << (pilot.level() ? static_cast<long>(*pilot.level()) : -1L) << " complete after "
                << runtime.time().unscaled_time - start << " s of game time\n";
      return 0;
    }
  }
  // The loop also ends on a runtime failure, which is reported with its own reason instead of as
  // an unfinished level.
  if (!runtime.failure().empty()) {
    return failed(game);
  }
  std::cout << "the level was not completed (" << runtime.time().unscaled_time - start << " s of game time)\n";
  return 1;
}

// Returns 2 when the scenario cannot be read and 1 when the run or its recording fails. With
// recording on, the file is written after the scenario ends, whether or not its steps passed.
int run_script(tr::Game& game, const tr::CommandLine& options, const std::vector<tr::SettingOverride>& settings) {
  std::error_code ec;
  // Opening a folder as a stream succeeds on some systems, so it is ruled out first. The error
  // code form does not throw for a missing path, which the open below then reports.
  if (std::filesystem::is_directory(options.script, ec)) {
    std::cerr << "trashroute: the scenario " << options.script << " is a folder, not a file\n";
    return 2;
  }
  std::ifstream in(options.script, std::ios::binary);
  if (!in) {
    std::cerr << "trashroute: cannot read scenario " << options.script << "\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  tr::RunRecorder recorder;
  bool restarted_while_recording = false;
  tr::HarnessTarget target;
  // A function rather than a pointer, because the runtime does not exist until the scenario starts
  // the game.
  target.runtime = [&game] { return game.runtime(); };
  target.store = &game.store();
  target.start = [&](const std::string& scene) {
    if (options.record.empty()) {
      return game.start(scene);
    }
    if (recorder.begun()) {
      // A recording replays from one start; a second one would not be in it.
      restarted_while_recording = true;
      return game.start(scene);
    }
    // begin() must come before start() to catch the profile untouched, and attach() after it,
    // since the router belongs to the runtime that start() makes.
    recorder.begin(game, scene, settings);
    const bool started = game.start(scene);
    if (started) {
      recorder.attach(*game.runtime());
    }
    return started;
  };
  target.data_dir = game.data_dir();
  tr::Harness harness(target, std::cout);
  const bool ok = harness.run(text.str());
  if (!options.record.empty()) {
    // begun() is already true when a start was tried and failed, so the runtime is checked too.
    if (!recorder.begun() || game.runtime() == nullptr) {
      std::cerr << "trashroute: the scenario never started the game; nothing recorded\n";
      return 1;
    }
    if (restarted_while_recording) {
      std::cerr << "trashroute: the scenario started the game twice; a recording holds one start\n";
      return 1;
    }
    std::string error;
    if (!recorder.write(*game.runtime(), options.record, error)) {
      std::cerr << "trashroute: " << error << "\n";
      return 1;
    }
  }
  // A runtime failure outranks the scenario's own result. It is checked after the recording is
  // written, so a run that broke down can still be replayed.
  if (game.runtime() != nullptr && !game.runtime()->failure().empty()) {
    return failed(game);
  }
  return ok ? 0 : 1;
}

// Returns 2 when the file cannot be read or parsed and 1 when the game cannot start from it. On
// success, this function prints only the digest to standard output.
int run_replay(const std::string& file) {
  std::string error;
  const std::optional<tr::InputRecording> recording = tr::read_recording(file, error);
  if (!recording) {
    std::cerr << "trashroute: " << error << "\n";
    return 2;
  }
  const std::optional<std::string> digest = tr::replay_recording(*recording, error);
  if (!digest) {
    std::cerr << "trashroute: replay of " << file << ": " << error << "\n";
    return 1;
  }
  std::cout << *digest << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const tr::CommandLineResult parsed = tr::parse_command_line(args);
  // No options means the parser has already settled the outcome; its message goes to the stream
  // that suits it and its status is passed on.
  if (!parsed.options) {
    (parsed.message_is_error ? std::cerr : std::cout) << parsed.message;
    return parsed.status;
  }
  const tr::CommandLine& options = *parsed.options;
  tr::Log::global().set_threshold(options.log_level);
  // Handled before the command line's settings are gathered, because a replay takes its settings,
  // seed and profile from the recording.
  if (options.mode == tr::CommandLine::Mode::Replay) {
    return run_replay(options.replay);
  }
  std::vector<tr::SettingOverride> settings;
  for (const auto& [name, value] : options.settings) {
    settings.push_back(tr::SettingOverride{name, value});
  }
  // Settings, scene names and the data folder are checked before a window or a game is made, so a
  // bad argument ends with status 2 and one line of error.
  if (std::string error; !tr::check_setting_overrides(tr::find_content_dir(), settings, error)) {
    std::cerr << "trashroute: " << error << "\n";
    return 2;
  }
  // An empty name is allowed and leaves the choice of scene to the mode that runs.
  for (const std::string* scene : {&options.scene, &options.then_load}) {
    if (std::string error = scene->empty() ? std::string() : tr::check_scene_name(*scene); !error.empty()) {
      std::cerr << "trashroute: " << error << "\n";
      return 2;
    }
  }
  if (std::string error = options.data_dir.empty() ? std::string() : tr::check_data_dir(options.data_dir);
      !error.empty()) {
    std::cerr << "trashroute: " << error << "\n";
    return 2;
  }
  // The window run gets the parsed options and returns its own status, so the game built below is
  // for headless runs.
  if (options.mode == tr::CommandLine::Mode::Window) {
    return tr::run_desktop(options);
  }
  tr::GameOptions game_options;
  game_options.data_dir = options.data_dir;
  game_options.settings = settings;
  tr::Game game(game_options);
  // The constructor reports a refusal through this text, so it must be looked at before the game
  // is used.
  if (!game.refusal().empty()) {
    std::cerr << "trashroute: " << game.refusal() << "\n";
    return 1;
  }
  if (options.mode == tr::CommandLine::Mode::Script) {
    return run_script(game, options, settings);
  }
  // Driving a level takes precedence over the demo, and then_load plays no part in it.
  if (options.drive_level) {
    return run_level_drive(game, options.scene);
  }
  return run_demo(game, options.scene, options.then_load);
}
