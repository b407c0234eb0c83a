#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/ScenePath.h"
#include "platform/core/Runtime.h"

namespace tr {

class Button;

// One word of a scenario line; quoted words keep their quotes' meaning.
struct ScriptToken {
  std::string text;
  bool quoted = false;
};

// What the harness drives: the game's runtime (present once the game has started), its
// store, and how to start it.
struct HarnessTarget {
  std::function<Runtime*()> runtime;
  KeyValueStore* store = nullptr;
  // Boots from the start-up scene (empty name) or loads the named scene directly.
  // False when the game cannot start there.
  std::function<bool(const std::string& scene)> start;
  // The game's data folder (profile, log, analytics); empty when the game has none.
  std::filesystem::path data_dir;
  // Runs one frame of the given seconds; empty: Runtime::advance. A window runs its
  // own frame here (events, the frame, its drawing).
  std::function<void(Runtime&, double)> advance;
};

// Runs automation scenarios: one command a line (see docs/automation.md). Frames run
// at a fixed 60 per simulated second and never sleep. Other parts of the runtime add
// commands of their own with add_command.
class Harness {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  Harness(HarnessTarget target, std::ostream& out);

  // A command's handler: reports through pass/fail/error; args exclude the command word.
  using Command = std::function<void(Harness&, const std::vector<ScriptToken>& args)>;
  void add_command(std::string name, Command command);

  // Runs a whole scenario; true when no expectation failed and no line was in error.
  bool run(std::string_view script);
  // Runs one line (for tests and interactive use).
  void run_line(std::string_view line, int number);

  [[nodiscard]] int passed() const { return passed_; }
  [[nodiscard]] int failed() const { return failed_; }
  [[nodiscard]] int errors() const { return errors_; }
  [[nodiscard]] const std::filesystem::path& data_dir() const { return target_.data_dir; }

  // Helpers for commands.
  void pass();
  void fail(const std::string& what);
  void error(const std::string& what);
  [[nodiscard]] Runtime* runtime() const;
  void advance_frames(int frames);
  // One frame of kFrameSeconds, through the target's advance when it has one.
  void frame(Runtime& runtime);
  void advance_seconds(double seconds);
  // Resolves a path (docs/automation.md, "Paths"). A malformed path or one that does not
  // resolve is reported as an error (nullopt); Missing is left to the caller.
  std::optional<SceneLookup> lookup(std::string_view path);
  // Where a path ends; an error unless it was found (an empty reference counts as found).
  std::optional<ScenePoint> locate(std::string_view path);
  // The value a path names: a field's value, or the
  // component or scene object it ends at (as an Entity*). Nullopt after an error.
  std::optional<Value> read_path(std::string_view path);
  // The scene object a path ends at (a component or a reference to one: its object);
  // null after reporting an error.
  SceneObject* resolve_object(std::string_view path);
  // The component a path ends at; null after reporting an error.
  Component* resolve_component(std::string_view path);
  // The scene object a field value refers to (a component means its object).
  [[nodiscard]] static SceneObject* object_of(const Value& value);
  // The first active, pressable button (scene order) bound to the handler and argument.
  [[nodiscard]] static Button* pressable_button(Runtime& runtime, std::string_view handler, const HandlerArg& arg);
  // A bare integer word is an integer argument; anything else a string.
  [[nodiscard]] static HandlerArg handler_arg(const ScriptToken& token);
  // Parses an integer, a float, true/false, or takes a quoted string.
  [[nodiscard]] static Value parse_literal(const ScriptToken& token);
  // A whole decimal number / a finite number of at most kNumberLimit in size, the
  // whole word or nothing. Every quantity a script gives (km/h, metres, seconds,
  // pixels, axis values) is far inside the limit; a larger one is a mistake that
  // would only overflow the game's float arithmetic.
  static constexpr double kNumberLimit = 1e6;
  [[nodiscard]] static std::optional<std::int64_t> parse_integer(std::string_view text);
  [[nodiscard]] static std::optional<double> parse_number(std::string_view text);
  // True when the command got between `min` and `max` words; otherwise reports the usage.
  bool expect_args(const std::vector<ScriptToken>& args, std::size_t min, std::size_t max, const char* usage);
  // The runtime of the started game; reports an error and gives null before `start`.
  Runtime* started();

 private:
  void register_builtin_commands();

  HarnessTarget target_;
  std::ostream& out_;
  std::map<std::string, Command, std::less<>> commands_;
  int line_ = 0;
  int passed_ = 0;
  int failed_ = 0;
  int errors_ = 0;
};

// Splits a scenario line into words; '#' outside quotes starts a comment. Returns
// nullopt for an unterminated string.
[[nodiscard]] std::optional<std::vector<ScriptToken>> tokenize_script_line(std::string_view line);

}  // namespace tr
