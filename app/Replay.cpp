/*
 * Records a game run as its starting conditions plus timed input events, and plays such a
 * recording back in a fresh game. A recorder takes the start with begin(), listens after attach(),
 * and can then hand out or write the recording. Replay restores the seed, settings and profile
 * before starting the scene, then feeds the events in by frame count at a fixed step. Both kinds
 * of run can be summed up by state_digest(), whose text is meant to be compared.
 */
#include "app/Replay.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/GameTypes.h"
#include "gameplay/GameplayHandler.h"
#include "platform/automation/Harness.h"
#include "platform/input/InputRouter.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/Dashboard.h"
#include "platform/vehicle/VehicleController.h"

namespace tr {

namespace {

// Fixed decimals with no "-0.000": a coordinate a hair either side of zero prints the same.
std::string fixed(float value) {
  // The largest float has 39 digits before the point; with a sign, the point, three decimals and
  // the terminator that makes 45 characters, so 48 is enough.
  char buffer[48];
  const double rounded = std::round(static_cast<double>(value) * 1000.0) / 1000.0;
  // -0.0004 rounds to -0.0, which equals 0.0, so the literal is printed in its place and the minus
  // sign goes.
  std::snprintf(buffer, sizeof buffer, "%.3f", rounded == 0.0 ? 0.0 : rounded);
  return buffer;
}

}  // namespace

// Starts from an empty recording, so events from an earlier run are dropped. The profile is copied
// here, before the game can change it.
void RunRecorder::begin(const Game& game, const std::string& scene, const std::vector<SettingOverride>& settings) {
  recording_ = InputRecording{};
  recording_.scene = scene.empty() ? startup_scene_name() : scene;
  recording_.seed = game.seed();
  for (const SettingOverride& s : settings) {
    recording_.settings.emplace_back(s.name, s.value);
  }
  recording_.profile = game.store().entries();
  begun_ = true;
}

// The router keeps a callback holding this recorder's address, so the recorder must neither move
// nor be destroyed while events can still arrive. Without a router nothing is recorded.
void RunRecorder::attach(Runtime& runtime) {
  if (InputRouter* router = runtime.system<InputRouter>()) {
    router->set_recorder([this](std::uint64_t frame, const InputEvent& event) {
      recording_.events.push_back({frame, event});
    });
  }
}

// Works on a copy, so recording may go on and finish() may be called again with a later end frame.
InputRecording RunRecorder::finish(const Runtime& runtime) const {
  InputRecording r = recording_;
  r.end_frame = runtime.time().frame_count;
  return r;
}

bool RunRecorder::write(const Runtime& runtime, const std::filesystem::path& file, std::string& error) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << format_recording(finish(runtime));
  // Closing flushes the last bytes, so the test below catches a failed write as well as a failed
  // open.
  out.close();
  if (!out) {
    error = "cannot write the recording " + file.string();
    return false;
  }
  return true;
}

std::string state_digest(Runtime& runtime) {
  const Scene* scene = runtime.active_scene();
  Vec3 player(0.0F);
  // The gameplay handler's car comes first, then the vehicle controller's player. With neither,
  // the position stays at the origin.
  SceneObject* car = GameplayHandler::instance ? GameplayHandler::instance->playerCar.get() : nullptr;
  if (car == nullptr && VehicleController::player) {
    car = &VehicleController::player->object();
  }
  if (car != nullptr) {
    player = car->position();
  }
  std::int64_t speed = 0;
  if (const Dashboard* dashboard = Dashboard::instance.get()) {
    if (const Text* text = dashboard->text()) {
      // The speed is read back from the text the dashboard shows; text that does not parse as an
      // integer counts as 0.
      speed = Harness::parse_integer(text->text).value_or(0);
    }
  }
  KeyValueStore& store = runtime.store();
  return "state " + (scene != nullptr && !scene->name().empty() ? scene->name() : std::string("none")) + " frame " +
         std::to_string(runtime.time().frame_count) + " player " + fixed(player.x) + " " + fixed(player.y) + " " +
         fixed(player.z) + " speed " + std::to_string(speed) + " cash " + std::to_string(store.get_int("TotalCash")) +
         " unlocked " + std::to_string(store.get_int("UnlockedMission"));
}

std::optional<InputRecording> read_recording(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read the recording " + file.string();
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string why;
  auto recording = parse_recording(text.str(), why);
  if (!recording) {
    error = file.string() + ": " + why;
  }
  return recording;
}

std::optional<std::string> replay_recording(const InputRecording& recording, std::string& error,
                                            const std::filesystem::path& content_dir) {
  GameOptions options;
  options.content_dir = content_dir;
  options.memory_profile = true;
  options.seed = recording.seed;
  for (const auto& [name, value] : recording.settings) {
    options.settings.push_back(SettingOverride{name, value});
  }
  Game game(options);
  // Settings are checked and the profile is filled in before start(), so the scene starts from the
  // recorded values.
  if (!check_setting_overrides(game.content_dir(), options.settings, error)) {
    return std::nullopt;
  }
  for (const StoreEntry& entry : recording.profile) {
    if (const auto* i = std::get_if<std::int32_t>(&entry.value)) {
      game.store().set_int(entry.key, *i);
    } else {
      game.store().set_string(entry.key, std::get<std::string>(entry.value));
    }
  }
  if (!game.start(recording.scene)) {
    error = "the recording starts in " + recording.scene + ", which is not a scene of the game";
    return std::nullopt;
  }
  Runtime& runtime = *game.runtime();
  InputRouter* router = runtime.system<InputRouter>();
  InputPlayback playback(recording);
  while (!playback.finished(runtime.time().frame_count) && !runtime.host().quit_requested()) {
    // Due events go in before the step, so that step already sees them. The frame count is read
    // again each time round because advance() moves it.
    playback.apply_due(*router, runtime.time().frame_count);
    runtime.advance(Harness::kFrameSeconds);
  }
  // Events of the last frame count came after its advance; they may still press a
  // button (Esc clicks at once).
  playback.apply_due(*router, runtime.time().frame_count);
  return state_digest(runtime);
}

}  // namespace tr
