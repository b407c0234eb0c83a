/*
 * Turns the argument list into either a set of options or a message with an exit status. A single
 * pass reads each option and checks its value on its own; rules that span several options wait
 * until the loop is over, so they hold whatever order the arguments came in. The run mode is
 * settled last, from the replay, script and headless choices together. Parsing stops at the first
 * problem, so one run reports one mistake.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace tr {

// Written by hand rather than built from the parser, so a new option or a changed limit has to be
// edited here as well. The extern declaration in the header is what gives this constant external
// linkage.
const char* const kUsage =
    "usage: trashroute [options]\n"
    "  (no options)         open the game's window at the start-up screen\n"
    "  --windowed           open in a window (the default)\n"
    "  --fullscreen         open fullscreen (F11 or Alt+Enter switch while playing)\n"
    "  --size WxH           window size in screen points (default 1280x720)\n"
    "  --scene NAME         start in scene NAME instead of the start-up screen\n"
    "  --load NAME          once started, load scene NAME through the loading panel\n"
    "  --data-dir DIR       keep the profile and the log in DIR\n"
    "  --log-level L        the lowest level of log lines printed: debug, info or error\n"
    "  --screenshot FILE    write a PNG of the window to FILE and exit...\n"
    "  --after SECONDS      ...after SECONDS of game time (default 2)\n"
    "  --bench SECONDS      drive the truck round the city's benchmark route for SECONDS\n"
    "                       and print frame, simulation and render figures (starts in\n"
    "                       Gameplay unless --scene says otherwise)\n"
    "  --capture DIR        drive the benchmark route (for the --bench SECONDS, else 10) at\n"
    "                       the fixed step and the held quality (no adaptation), writing\n"
    "                       each frame to DIR/frame-NNNNN.png and the instances whose\n"
    "                       detail switched between two frames to DIR/switches.tsv\n"
    "                       (tr_compare_frames DIR reports what each switch changed)\n"
    "  --capture-every K    with --capture, write every K-th frame only (default 1)\n"
    "  --drive-level        the autopilot drives the truck from the start into the bay of\n"
    "                       the chosen level (starts in Gameplay unless --scene says\n"
    "                       otherwise); headless, it reports when the level is complete\n"
    "  --quality N          hold graphics quality level N (0..5) for the run\n"
    "  --no-sound           do not open the sound device\n"
    "  --no-vsync           do not wait for the display between frames\n"
    "  --keep-running       do not pause gameplay when the window loses focus\n"
    "  --setting NAME=VALUE override a build or scene setting that the build settings\n"
    "                       name (content/settings/build.json); may be given again\n"
    "  --headless           run without a window (60 frames per simulated second)\n"
    "  --script FILE        run an automation scenario headless (docs/automation.md);\n"
    "                       with --screenshot, in the window, picturing its end\n"
    "  --record FILE        write the run's input (keys, pointer, gamepad, axes), its\n"
    "                       start scene, profile and random seed to FILE; the window\n"
    "                       then runs at a fixed 60 frames a second (headless: with\n"
    "                       --script)\n"
    "  --replay FILE        play a recording headless at the fixed step and print the\n"
    "                       end state (state SCENE frame F player X Y Z speed S cash C\n"
    "                       unlocked U); the player's profile is not touched\n"
    "  --help               show this text\n";

namespace {

// Leaves `options` empty, which is how the caller knows to print the message and exit rather than
// run.
CommandLineResult fail(const std::string& why) {
  CommandLineResult r;
  r.status = 2;
  r.message = "trashroute: " + why + "\n" + kUsage;
  r.message_is_error = true;
  return r;
}

bool parse_int(std::string_view text, int& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // The whole text has to be used up, so "12x" is refused. By then `out` already holds 12, so
  // callers must not use it after a false return.
  return ec == std::errc() && ptr == end;
}

bool parse_seconds(std::string_view text, double& out) {
  // from_chars for doubles is missing from g++ 12's library in places; strtod on a
  // copy, checked to have read everything.
  const std::string copy(text);
  // With empty text strtod reads nothing and leaves `end` at the start, which is also the end of
  // the copy, so the check below would accept it as 0.
  if (copy.empty()) {
    return false;
  }
  char* end = nullptr;
  const double v = std::strtod(copy.c_str(), &end);
  // strtod also accepts "inf" and "nan" and returns infinity on overflow, as for "1e999"; isfinite
  // turns these away.
  if (end != copy.c_str() + copy.size() || !std::isfinite(v)) {
    return false;
  }
  out = v;
  return true;
}

}  // namespace

// The result holds its own copies of all strings, so `args` need only live as long as the call.
CommandLineResult parse_command_line(std::span<const std::string_view> args) {
  CommandLine o;
  bool headless = false;
  bool after_given = false;
  bool capture_every_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    std::string_view value;
    // Moves `i` on to the value, so the loop does not read it again as an option. An empty
    // argument counts as a missing value.
    auto take = [&]() {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        return false;
      }
      value = args[++i];
      return true;
    };
    auto needs = [&](const char* what) { return fail(std::string(a) + " needs " + what); };
    // Returns at once: arguments after it are not read, but a mistake before it has already been
    // reported.
    if (a == "--help" || a == "-h") {
      CommandLineResult r;
      r.message = kUsage;
      return r;
    }
    if (a == "--headless") {
      // Only noted here, because what it means for the mode depends on --script and --replay,
      // which may come later.
      headless = true;
    } else if (a == "--windowed") {
      o.fullscreen = false;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--no-sound") {
      o.sound = false;
    } else if (a == "--no-vsync") {
      o.vsync = false;
    } else if (a == "--drive-level") {
      o.drive_level = true;
    } else if (a == "--keep-running") {
      o.pause_on_focus_loss = false;
    } else if (a == "--capture") {
      if (!take()) {
        return needs("a folder");
      }
      o.capture = std::string(value);
    } else if (a == "--capture-every") {
      if (!take()) {
        return needs("a number of frames");
      }
      if (!parse_int(value, o.capture_every) || o.capture_every < 1 || o.capture_every > 3600) {
        return fail("--capture-every takes a number of frames from 1 to 3600 (got " + std::string(value) + ")");
      }
      capture_every_given = true;
    } else if (a == "--data-dir" || a == "--script" || a == "--scene" || a == "--load" || a == "--screenshot" ||
               a == "--record" || a == "--replay") {
      const bool names_file = a == "--script" || a == "--screenshot" || a == "--record" || a == "--replay";
      if (!take()) {
        return needs(a == "--data-dir" ? "a folder" : names_file ? "a file" : "a scene name");
      }
      // --screenshot is the fallback of this chain, so an option added to the condition above also
      // needs its own arm here, or its value would land in the screenshot path. A repeated option
      // overwrites the earlier value.
      std::string& target = a == "--data-dir" ? o.data_dir
                            : a == "--script" ? o.script
                            : a == "--scene"  ? o.scene
                            : a == "--load"   ? o.then_load
                            : a == "--record" ? o.record
                            : a == "--replay" ? o.replay
                                              : o.screenshot;
      target = std::string(value);
    } else if (a == "--setting") {
      if (!take()) {
        return needs("NAME=VALUE");
      }
      // Splits at the first '=', so "A=b=c" sets A to "b=c". "A=" gives an empty value, while "=b"
      // has no name and is refused.
      const std::size_t eq = value.find('=');
      if (eq == std::string_view::npos || eq == 0) {
        return fail("--setting takes NAME=VALUE (got " + std::string(value) + ")");
      }
      o.settings.emplace_back(std::string(value.substr(0, eq)), std::string(value.substr(eq + 1)));
    } else if (a == "--size") {
      if (!take()) {
        return needs("a size WxH");
      }
      const std::size_t x = value.find('x');
      int w = 0;
      int h = 0;
      // "1280x720" splits into 1280 and 720; "1280x720x2" fails because "720x2" is not wholly a
      // number. The options are changed only once both sides pass.
      if (x == std::string_view::npos || !parse_int(value.substr(0, x), w) || !parse_int(value.substr(x + 1), h) ||
          w < 320 || h < 180 || w > 16384 || h > 16384) {
        return fail("--size takes WxH, each from 320x180 to 16384x16384 (got " + std::string(value) + ")");
      }
      o.width = w;
      o.height = h;
    } else if (a == "--after" || a == "--bench") {
      if (!take()) {
        return needs("a number of seconds");
      }
      double seconds = 0.0;
      // Zero has to be refused, since a `bench` of 0 means that no benchmark was asked for. The
      // upper limit is one day.
      if (!parse_seconds(value, seconds) || seconds <= 0.0 || seconds > 86400.0) {
        return fail(std::string(a) + " takes a number of seconds above 0 (got " + std::string(value) + ")");
      }
      if (a == "--after") {
        o.after = seconds;
        after_given = true;
      } else {
        o.bench = seconds;
      }
    } else if (a == "--quality") {
      int level = -1;
      if (!take()) {
        return needs("a level 0..5");
      }
      if (!parse_int(value, level) || level < 0 || level > 5) {
        return fail("--quality takes a level from 0 to 5 (got " + std::string(value) + ")");
      }
      o.quality = level;
    } else if (a == "--log-level") {
      if (!take()) {
        return needs("a level");
      }
      if (value == "debug") {
        o.log_level = LogLevel::Debug;
      } else if (value == "info") {
        o.log_level = LogLevel::Info;
      } else if (value == "error") {
        o.log_level = LogLevel::Error;
      } else {
        return fail("unknown log level " + std::string(value));
      }
    } else {
      return fail("unknown option " + std::string(a));
    }
  }
  // `after` has a default of 2 seconds, so its value cannot show whether the option was given; the
  // flag can.
  if (after_given && o.screenshot.empty()) {
    return fail("--after goes with --screenshot");
  }
  if (capture_every_given && o.capture.empty()) {
    return fail("--capture-every goes with --capture");
  }
  // --bench is left out of this list because it sets how long the captured drive lasts.
  if (!o.capture.empty() && (headless || !o.screenshot.empty() || !o.script.empty() || !o.record.empty() ||
                             !o.replay.empty() || o.drive_level)) {
    return fail(
        "--capture drives the benchmark route in the window: --headless, --screenshot, --script, --record, "
        "--replay and --drive-level cannot go with it");
  }
  if (!o.screenshot.empty() && o.bench > 0.0) {
    return fail("--screenshot and --bench cannot go together");
  }
  if (o.drive_level && (o.bench > 0.0 || !o.script.empty() || !o.record.empty() || !o.replay.empty())) {
    return fail("--drive-level drives by itself: --bench, --script, --record and --replay cannot go with it");
  }
  // Handled before the script and headless rules and returned from here, so the mode is Replay
  // with or without --headless.
  if (!o.replay.empty()) {
    if (!o.script.empty() || !o.record.empty() || !o.screenshot.empty() || o.bench > 0.0 || !o.scene.empty() ||
        !o.then_load.empty() || !o.settings.empty() || !o.data_dir.empty()) {
      return fail(
          "--replay takes its start, profile and settings from the recording; it goes with --headless "
          "and --log-level only");
    }
    o.mode = CommandLine::Mode::Replay;
    CommandLineResult r;
    r.options = std::move(o);
    return r;
  }
  if (!o.record.empty()) {
    // A quality of 0 or more means that --quality was given, as the default is -1.
    if (!o.screenshot.empty() || o.bench > 0.0 || !o.then_load.empty() || o.quality >= 0) {
      return fail("--record keeps input only: --screenshot, --bench, --load and --quality cannot go with it");
    }
    if (headless && o.script.empty()) {
      return fail("--record without a window goes with --script");
    }
  }
  // The mode stays Window in this branch, because the picture needs one. Adding --headless skips
  // to the next branch, which refuses the screenshot.
  if (!o.script.empty() && !o.screenshot.empty() && !headless) {
    // The scenario runs in the window and its last frame is the picture.
    if (o.bench > 0.0 || !o.record.empty() || !o.scene.empty() || !o.then_load.empty() || after_given) {
      return fail(
          "--script with --screenshot pictures the scenario's end: --bench, --record, --scene, --load and "
          "--after cannot go with them");
    }
  } else if (!o.script.empty()) {
    if (!o.screenshot.empty() || o.bench > 0.0) {
      return fail("--script runs headless; --screenshot and --bench need the window");
    }
    // --script alone already runs without a window, so adding --headless changes nothing.
    o.mode = CommandLine::Mode::Script;
  } else if (headless) {
    if (!o.screenshot.empty() || o.bench > 0.0) {
      return fail("--headless has no window for --screenshot or --bench");
    }
    o.mode = CommandLine::Mode::Headless;
  }
  // With neither a script nor --headless, the mode is still its default, Window.
  CommandLineResult r;
  r.options = std::move(o);
  return r;
}

}  // namespace tr
