#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace tr {

// How `trashroute` runs, from its command line.
struct CommandLine {
  enum class Mode { Window, Headless, Script, Replay };
  Mode mode = Mode::Window;
  std::string data_dir;
  std::string script;
  std::string scene;      // start here instead of the start-up screen
  std::string then_load;  // once started, load this scene through the loading panel
  LogLevel log_level = LogLevel::Info;
  bool fullscreen = false;
  int width = 1280;
  int height = 720;
  std::string screenshot;    // write a PNG of the window...
  double after = 2.0;        // ...after this many seconds of game time, and exit
  double bench = 0.0;        // seconds of the benchmark drive; 0: no benchmark
  std::string capture;       // write the benchmark drive's frames as PNGs into this folder
  int capture_every = 1;     // ...every this many frames
  bool drive_level = false;  // the autopilot drives into the chosen level's bay
  int quality = -1;          // quality level forced for the run; -1: the profile's
  bool sound = true;
  bool vsync = true;
  bool pause_on_focus_loss = true;
  // --setting NAME=VALUE, in order (checked against the build settings at start-up).
  std::vector<std::pair<std::string, std::string>> settings;
  std::string record;  // write the run's input to this file
  std::string replay;  // play this recording headless and print the end state
};

struct CommandLineResult {
  std::optional<CommandLine> options;  // empty: exit with `status` after printing `message`
  int status = 0;
  std::string message;
  bool message_is_error = false;  // stderr rather than stdout
};

extern const char* const kUsage;

// Reads the arguments after the program name. --help gives the usage with status 0;
// an unknown option, a missing or malformed value, or options that cannot go
// together give a message and the usage with status 2.
[[nodiscard]] CommandLineResult parse_command_line(std::span<const std::string_view> args);

}  // namespace tr
