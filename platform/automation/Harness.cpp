/*
 * Runs a test script against a game: the text is split into lines, each line into tokens, and the
 * first token or two pick a command from a table that gets the rest as arguments. Commands report
 * through pass, fail and error, which only count and print, so a script carries on after a bad
 * line and the verdict comes at the end. Scene paths go through a chain, lookup, locate,
 * read_path, then resolve_object or resolve_component, and each link reports its own error, so a
 * caller just returns on an empty result. Game time is moved on in steps of kFrameSeconds through
 * frame.
 */
#include "platform/automation/Harness.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include "platform/automation/DrivingCommands.h"
#include "platform/automation/InputCommands.h"
#include "platform/automation/PresentationCommands.h"
#include "platform/automation/SceneCommands.h"
#include "platform/automation/ServiceCommands.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace tr {

namespace {

// Absolute, not relative: a found 0.10005 matches an expected 0.1, but floats just above 10000 lie
// about 0.001 apart, so there only the nearest float matches.
constexpr double kFloatTolerance = 1e-4;

std::optional<std::int64_t> parse_int(std::string_view s) { return Harness::parse_integer(s); }

std::optional<double> parse_double(std::string_view s) { return Harness::parse_number(s); }

// Only an unquoted whole number within 32 bits becomes an integer argument. So 5 is an integer,
// while "5" in quotes, 1.5 and 3000000000 all stay text.
HandlerArg arg_of(const ScriptToken& token) {
  if (!token.quoted) {
    if (auto v = parse_int(token.text); v && *v >= INT32_MIN && *v <= INT32_MAX) {
      return static_cast<std::int32_t>(*v);
    }
  }
  return token.text;
}

// The pairing is one-sided: a float field accepts an integer literal, because parse_literal reads
// a bare 2 as an integer and the field may hold 2.0. An integer field does not accept 2.0. Any
// other mix of types is unequal rather than an error.
bool values_equal(const Value& found, const Value& expected) {
  if (found.is<float>() && (expected.is<float>() || expected.is<std::int32_t>())) {
    const double e = expected.is<float>() ? static_cast<double>(expected.as<float>())
                                          : static_cast<double>(expected.as<std::int32_t>());
    return std::abs(static_cast<double>(found.as<float>()) - e) <= kFloatTolerance;
  }
  if (found.is<std::int32_t>() && expected.is<std::int32_t>()) {
    return found.as<std::int32_t>() == expected.as<std::int32_t>();
  }
  if (found.is<bool>() && expected.is<bool>()) {
    return found.as<bool>() == expected.as<bool>();
  }
  if (found.is<std::string>() && expected.is<std::string>()) {
    return found.as<std::string>() == expected.as<std::string>();
  }
  return false;
}

}  // namespace

// Returns nullopt only for a quote that is never closed; a blank or comment line gives an empty
// list. Quotes and # are special only where a token starts, so a#b is one token, and "a"b gives
// two tokens, a quoted a and a plain b.
std::optional<std::vector<ScriptToken>> tokenize_script_line(std::string_view line) {
  std::vector<ScriptToken> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // The carriage return counts as a blank because run splits on the line feed alone; without
    // this, scripts with CRLF line ends would carry it into their last argument.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') {
      break;
    }
    ScriptToken token;
    if (c == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // Checked before the closing quote, so an escaped quote does not end the string. A
        // backslash as the line's last character has nothing to escape; it is kept as text and the
        // string then counts as unterminated.
        if (line[i] == '\\' && i + 1 < line.size()) {
          // \n is a line feed (shared texts hold one); any other escaped character stands for itself.
          token.text += line[i + 1] == 'n' ? '\n' : line[i + 1];
          i += 2;
          continue;
        }
        if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        token.text += line[i++];
      }
      if (!closed) {
        return std::nullopt;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
        token.text += line[i++];
      }
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// The order of these calls decides who wins a name: add_command overwrites, so a later group that
// registers an existing name replaces the earlier command. The stream is kept by reference and
// must outlive the harness.
Harness::Harness(HarnessTarget target, std::ostream& out) : target_(std::move(target)), out_(out) {
  register_builtin_commands();
  add_scene_commands(*this);
  add_presentation_commands(*this);
  add_driving_commands(*this);
  add_service_commands(*this);
  add_input_commands(*this);
}

void Harness::add_command(std::string name, Command command) { commands_[std::move(name)] = std::move(command); }

// Lines are numbered from 1, with blank and comment lines counted, so messages match the script.
// The counters are not reset here, so a second run on the same harness adds to the first one's
// totals and result.
bool Harness::run(std::string_view script) {
  int number = 0;
  while (!script.empty()) {
    const auto end = script.find('\n');
    const std::string_view line = script.substr(0, end);
    run_line(line, ++number);
    // The last line may have no line feed. Then end is npos, and end + 1 would wrap to 0 and run
    // the same line for ever, so that case empties the script instead.
    script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
  }
  out_ << passed_ << " passed, " << failed_ << " failed\n";
  // Errors are not in the summary line, so a script can print "0 failed" and still return false
  // because a command could not be carried out.
  return failed_ == 0 && errors_ == 0;
}

void Harness::run_line(std::string_view line, int number) {
  // Set before tokenising, since error and fail print this number, including for an unterminated
  // string.
  line_ = number;
  auto tokens = tokenize_script_line(line);
  if (!tokens) {
    error("unterminated string");
    return;
  }
  if (tokens->empty()) {
    return;
  }
  std::string name = tokens->front().text;
  std::vector<ScriptToken> args(tokens->begin() + 1, tokens->end());
  // Two-word commands: "pref set", "expect text", ...
  if ((name == "pref" || name == "expect" || name == "ads") && !args.empty()) {
    const std::string joined = name + " " + args.front().text;
    // The two words are joined only if that pair is registered. Otherwise the first word stays the
    // name, so a mistyped "expect foo" is looked up as plain "expect". A new family of two-word
    // commands needs its first word in the condition above.
    if (commands_.count(joined) != 0) {
      name = joined;
      args.erase(args.begin());
    }
  }
  auto it = commands_.find(name);
  if (it == commands_.end()) {
    error("unknown command " + name);
    return;
  }
  it->second(*this, args);
}

void Harness::pass() { ++passed_; }

// For an expectation that was checked and not met; error is for a line that could not be carried
// out. Either one makes run return false.
void Harness::fail(const std::string& what) {
  ++failed_;
  out_ << "FAIL line " << line_ << ": " << what << "\n";
}

void Harness::error(const std::string& what) {
  ++errors_;
  out_ << "ERROR line " << line_ << ": " << what << "\n";
}

// Asks the target afresh on each call instead of keeping a pointer, so commands see the runtime
// the target has now. Null when the target gives no such function or the function returns null.
Runtime* Harness::runtime() const { return target_.runtime ? target_.runtime() : nullptr; }

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "12km" is caught by the end check. It skips no blanks and takes no plus sign, so "-5" parses and
// "+5" does not. Values beyond 64 bits come back as nullopt through ec.
std::optional<std::int64_t> Harness::parse_integer(std::string_view text) {
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return v;
}

// Takes fractions and exponents, so "1e3" is 1000. from_chars also reads "inf" and "nan", hence
// the isfinite test; a NaN would slip past the kNumberLimit comparison, which is false for it.
std::optional<double> Harness::parse_number(std::string_view text) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) ||
      std::abs(v) > kNumberLimit) {
    return std::nullopt;
  }
  return v;
}

// Reports the usage line itself, so a command that gets false only has to return.
bool Harness::expect_args(const std::vector<ScriptToken>& args, std::size_t min, std::size_t max, const char* usage) {
  if (args.size() < min || args.size() > max) {
    error(std::string("usage: ") + usage);
    return false;
  }
  return true;
}

// Like runtime, but reports the missing game as an error. Commands that can give an answer before
// the game starts call runtime instead.
Runtime* Harness::started() {
  Runtime* rt = runtime();
  if (rt == nullptr) {
    error("the game has not started (use start first)");
  }
  return rt;
}

// When the target supplies advance, it replaces the runtime's own call and so has to step the
// runtime itself: advance_seconds loops until unscaled time has moved on.
void Harness::frame(Runtime& runtime) {
  if (target_.advance) {
    target_.advance(runtime, kFrameSeconds);
  } else {
    runtime.advance(kFrameSeconds);
  }
}

void Harness::advance_frames(int frames) {
  Runtime* rt = started();
  if (rt == nullptr) {
    return;
  }
  for (int i = 0; i < frames; ++i) {
    frame(*rt);
  }
}

// Measured in unscaled time, so a wait still ends while the time scale is 0. It runs whole frames
// and rounds up: if each frame added 0.02 s, a wait of 0.05 would take three.
void Harness::advance_seconds(double seconds) {
  Runtime* rt = started();
  if (rt == nullptr) {
    return;
  }
  const double target = rt->time().unscaled_time + seconds;
  // The small margin absorbs rounding in the summed frame times; without it a total a hair below
  // the target would cost one extra frame.
  while (rt->time().unscaled_time + 1e-9 < target) {
    frame(*rt);
  }
}

// Reports a path that cannot be parsed or resolved, but returns a Missing result as it is, so that
// a caller can decide for itself what absence means.
std::optional<SceneLookup> Harness::lookup(std::string_view path) {
  Runtime* rt = started();
  if (rt == nullptr) {
    return std::nullopt;
  }
  auto parsed = parse_scene_path(path);
  // The parser returns either a path or a text saying why there is none.
  if (const auto* why = std::get_if<std::string>(&parsed)) {
    error(*why);
    return std::nullopt;
  }
  SceneLookup found = resolve_scene_path(*rt, std::get<ScenePath>(parsed));
  if (found.status == SceneLookup::Status::Error) {
    error(found.message);
    return std::nullopt;
  }
  return found;
}

std::optional<ScenePoint> Harness::locate(std::string_view path) {
  auto found = lookup(path);
  if (!found) {
    return std::nullopt;
  }
  // An empty reference is still a value the commands can judge ("refers to no scene
  // object"); anything else missing is an error.
  if (found->status == SceneLookup::Status::Missing && !found->empty_reference) {
    error(found->message);
    return std::nullopt;
  }
  return found->point;
}

// An empty optional means the error has already been reported. An empty reference still comes back
// as a value, so callers have to check what it points to.
std::optional<Value> Harness::read_path(std::string_view path) {
  auto point = locate(path);
  if (!point) {
    return std::nullopt;
  }
  return point->value;
}

// The caller needs an object to work on, so an empty reference is an error here, where "expect
// active" counts it as a failed check.
SceneObject* Harness::resolve_object(std::string_view path) {
  auto value = read_path(path);
  if (!value) {
    return nullptr;
  }
  SceneObject* object = object_of(*value);
  if (object == nullptr) {
    error(std::string(path) + ": refers to no scene object");
  }
  return object;
}

Component* Harness::resolve_component(std::string_view path) {
  auto value = read_path(path);
  if (!value) {
    return nullptr;
  }
  // The type test comes first because as would otherwise be asked for a type the value does not
  // hold. A null entity survives the cast as null, so an empty reference and an entity that is not
  // a component end in the same error.
  Component* component = value->is<Entity*>() ? dynamic_cast<Component*>(value->as<Entity*>()) : nullptr;
  if (component == nullptr) {
    error(std::string(path) + ": refers to no component");
  }
  return component;
}

// The first match in visiting order wins. The walk is not cut short: once a button is chosen, the
// remaining visits return at once. Inactive objects and buttons that cannot be pressed are passed
// over, so a script cannot press what a player could not.
Button* Harness::pressable_button(Runtime& runtime, std::string_view handler, const HandlerArg& arg) {
  Button* chosen = nullptr;
  for_each_scene_object(runtime, [&](SceneObject& object) {
    if (chosen != nullptr || !object.active_in_hierarchy()) {
      return;
    }
    if (auto* button = object.get_component<Button>();
        button != nullptr && button->active_and_enabled() && button->pressable && button->bound_to(handler, arg)) {
      chosen = button;
    }
  });
  return chosen;
}

HandlerArg Harness::handler_arg(const ScriptToken& token) { return arg_of(token); }

SceneObject* Harness::object_of(const Value& value) { return scene_object_of(value); }

// The order of the tests sets the type: 2 is an integer, 2.0 a float, and 3000000000, too big for
// 32 bits, also a float. Quotes force text, so "true" in quotes is not a boolean. Whatever fits
// nothing else is text.
Value Harness::parse_literal(const ScriptToken& token) {
  if (token.quoted) {
    return token.text;
  }
  if (token.text == "true") {
    return true;
  }
  if (token.text == "false") {
    return false;
  }
  if (auto i = parse_int(token.text); i && *i >= INT32_MIN && *i <= INT32_MAX) {
    return static_cast<std::int32_t>(*i);
  }
  if (auto d = parse_double(token.text)) {
    return static_cast<float>(*d);
  }
  return token.text;
}

// The lambdas capture no harness; they work on the one passed in when the command runs. Their
// shared convention is error for misuse or something that cannot be reached, and fail for a check
// that came out wrong.
void Harness::register_builtin_commands() {
  auto need = [](Harness& h, const std::vector<ScriptToken>& args, std::size_t min, std::size_t max,
                 const char* usage) { return h.expect_args(args, min, max, usage); };

  add_command("start", [need](Harness& h, const std::vector<ScriptToken>& args) {
    if (!need(h, args, 0, 1, "start [SCENE]")) {
      return;
    }
    // No argument means an empty scene name, which is handed to the target to interpret.
    const std::string scene = args.empty() ? std::string() : args[0].text;
    if (!h.target_.start || !h.target_.start(scene)) {
      h.error("cannot start the game" + (scene.empty() ? std::string() : " in scene " + scene));
    }
  });
  add_command("wait", [need](Harness& h, const std::vector<ScriptToken>& args) {
    if (!need(h, args, 1, 1, "wait SECONDS")) {
      return;
    }
    const auto seconds = parse_double(args[0].text);
    if (!seconds || *seconds < 0) {
      h.error("wait takes a number of seconds, got " + args[0].text);
      return;
    }
    h.advance_seconds(*seconds);
  });
  add_command("frames", [need](Harness& h, const std::vector<ScriptToken>& args) {
    if (!need(h, args, 1, 1, "frames N")) {
      return;
    }
    const auto n = parse_int(args[0].text);
    // The upper bound also keeps the cast to int below in range.
    if (!n || *n < 0 || *n > 10'000'000) {
      h.error("frames takes a count, got " + args[0].text);
      return;
    }
    h.advance_frames(static_cast<int>(*n));
  });
  add_command("press", [need](Harness& h, const std::vector<ScriptToken>& args) {
    if (!need(h, args, 1, 2, "press TYPE.HANDLER [ARG]")) {
      return;
    }
    Runtime* rt = h.started();
    if (rt == nullptr) {
      return;
    }
    const std::string& handler = args[0].text;
    // Without an argument the search uses a default-constructed HandlerArg, and bound_to decides
    // whether that matches.
    const HandlerArg arg = args.size() > 1 ? arg_of(args[1]) : HandlerArg{};
    Button* chosen = pressable_button(*rt, handler, arg);
    if (chosen == nullptr) {
      h.error("no active, pressable button is bound to " + handler +
              (args.size() > 1 ? " " + describe_arg(arg) : std::string()));
      return;
    }
    chosen->click();
  });
  add_command("call", [](Harness& h, const std::vector<ScriptToken>& args) {
    if (args.empty()) {
      h.error("usage: call PATH.OPERATION [ARG...]");
      return;
    }
    const std::string& path = args[0].text;
    // The last dot divides the two parts, since the component's path may hold dots itself: A.B.Op
    // calls Op on the component at A.B.
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) {
      h.error("expected PATH.OPERATION, got " + path);
      return;
    }
    Component* component = h.resolve_component(std::string_view(path).substr(0, dot));
    if (component == nullptr) {
      return;
    }
    const std::string operation = path.substr(dot + 1);
    const HandlerInfo* handler = component->type().handler(operation);
    if (handler == nullptr) {
      h.error(component->type().name() + " has no operation " + operation);
      return;
    }
    // An operation with no parameters takes no values, one with a single parameter takes none or
    // one, and one with two or more needs exactly that many.
    std::vector<HandlerArg> values;
    for (std::size_t i = 1; i < args.size(); ++i) {
      values.push_back(arg_of(args[i]));
    }
    // One optional argument keeps the lenient form buttons use: missing reads as 0 or "".
    if (values.size() > handler->params.size() ||
        (handler->params.size() > 1 && values.size() != handler->params.size())) {
      h.error(operation + " takes " + std::to_string(handler->params.size()) + " argument" +
              (handler->params.size() == 1 ? "" : "s") + ", got " + std::to_string(values.size()));
      return;
    }
    // Value i came from args[i + 1], because args[0] is the path.
    for (std::size_t i = 0; i < values.size(); ++i) {
      const ArgKind want = handler->params[i];
      if (want == ArgKind::Int && !std::holds_alternative<std::int32_t>(values[i])) {
        h.error(operation + ": argument " + std::to_string(i + 1) + " must be an integer, got " + args[i + 1].text);
        return;
      }
      if (want == ArgKind::String && std::holds_alternative<std::int32_t>(values[i])) {
        // An unquoted number was read as an integer, but this parameter wants text. The original
        // token is used rather than the number printed back, so 007 stays "007" and does not
        // become "7".
        values[i] = args[i + 1].text;
      }
    }
    handler->invoke_all(*component, values);
  });
  add_command("timescale", [need](Harness& h, const std::vector<ScriptToken>& args) {
    if (!need(h, args, 1, 1, "timescale VALUE")) {
      return;
    }
    const auto v = parse_double(args[0].text);
    Runtime* rt = h.runtime();
    if (!v || *v < 0) {
      h.error("timescale takes a number of at least 0, got " + args[0].text);
    } else if (rt == nullptr) {
      h.error("the game has not started (use start first)");
    } else {
      // Zero is allowed: it stops scaled time, while wait goes on by unscaled time.
      rt->set_time_scale(*v);
    }
  });
  add_command("pref set", [need](Harness& h, const std::vector<ScriptToken>& args) {
    if (!need(h, args, 2, 2, "pref set KEY VALUE")) {
      return;
    }
    // Quoting picks the stored type: 5 is saved as an integer, "5" in quotes as a string. The
    // store belongs to the target, so preferences can be set before the game starts, but
    // target_.store must be set.
    if (args[1].quoted) {
      h.target_.store->set_string(args[0].text, args[1].text);
      return;
    }
    const auto v = parse_int(args[1].text);
    if (!v || *v < INT32_MIN || *v > INT32_MAX) {
      h.error("pref set takes a 32-bit integer or a quoted string, got " + args[1].text);
      return;
    }
    h.target_.store->set_int(args[0].text, static_cast<std::int32_t>(*v));
  });
  add_command("pref expect", [need](Harness& h, const std::vector<ScriptToken>& args) {
    if (!need(h, args, 2, 2, "pref expect KEY VALUE")) {
      return;
    }
    if (args[1].quoted) {
      const std::string found = h.target_.store->get_string(args[0].text);
      found == args[1].text
          ? h.pass()
          : h.fail("pref " + args[0].text + ": expected \"" + args[1].text + "\", found \"" + found + "\"");
      return;
    }
    const auto v = parse_int(args[1].text);
    if (!v) {
      h.error("pref expect takes an integer or a quoted string, got " + args[1].text);
      return;
    }
    const std::int32_t found = h.target_.store->get_int(args[0].text);
    // Compared in 64 bits, so an expected number outside the 32-bit range simply fails to match
    // instead of being cut down to one that might.
    found == *v ? h.pass()
                : h.fail("pref " + args[0].text + ": expected " + args[1].text + ", found " + std::to_string(found));
  });
  add_command("expect scene", [need](Harness& h, const std::vector<ScriptToken>& args) {
    if (!need(h, args, 1, 1, "expect scene NAME")) {
      return;
    }
    Runtime* rt = h.runtime();
    // With no game or no active scene the name is empty, so the check fails against a real name
    // instead of raising an error.
    const std::string found = rt != nullptr && rt->active_scene() != nullptr ? rt->active_scene()->name() : "";
    found == args[0].text ? h.pass() : h.fail("expected scene " + args[0].text + ", found \"" + found + "\"");
  });
  // One body serves both commands. The flag is captured by value, because the loop variable is
  // gone by the time a script runs.
  for (const bool want_active : {true, false}) {
    add_command(want_active ? "expect active" : "expect inactive",
                [need, want_active](Harness& h, const std::vector<ScriptToken>& args) {
                  if (!need(h, args, 1, 1, want_active ? "expect active PATH" : "expect inactive PATH")) {
                    return;
                  }
                  auto value = h.read_path(args[0].text);
                  if (!value) {
                    return;
                  }
                  SceneObject* object = object_of(*value);
                  if (object == nullptr) {
                    // Neither command passes on an empty reference: having no object does not
                    // count as inactive.
                    h.fail(args[0].text + ": refers to no scene object");
                    return;
                  }
                  const bool active = object->active_in_hierarchy();
                  active == want_active
                      ? h.pass()
                      : h.fail(args[0].text + " (" + object->path() + "): expected " +
                               (want_active ? "active" : "inactive") + ", found " + (active ? "active" : "inactive"));
                });
  }
  add_command("expect text", [need](Harness& h, const std::vector<ScriptToken>& args) {
    if (!need(h, args, 2, 2, "expect text PATH \"TEXT\"")) {
      return;
    }
    auto value = h.read_path(args[0].text);
    if (!value) {
      return;
    }
    // The path may end at the Text itself or at something whose object carries one; the direct
    // cast is tried first.
    Text* text = nullptr;
    if (value->is<Entity*>()) {
      text = dynamic_cast<Text*>(value->as<Entity*>());
      if (text == nullptr) {
        if (SceneObject* object = object_of(*value)) {
          text = object->get_component<Text>();
        }
      }
    }
    if (text == nullptr) {
      h.fail(args[0].text + ": refers to no text");
      return;
    }
    // The match is exact, blanks included. A label of several lines is written with \n inside the
    // quotes, which the tokeniser turns into a line feed.
    text->text == args[1].text
        ? h.pass()
        : h.fail(args[0].text + ": expected \"" + args[1].text + "\", found \"" + text->text + "\"");
  });
  add_command("expect value", [need](Harness& h, const std::vector<ScriptToken>& args) {
    if (!need(h, args, 2, 2, "expect value PATH VALUE")) {
      return;
    }
    auto value = h.read_path(args[0].text);
    if (!value) {
      return;
    }
    const Value expected = parse_literal(args[1]);
    values_equal(*value, expected)
        ? h.pass()
        : h.fail(args[0].text + ": expected " + describe_value(expected) + ", found " + describe_value(*value));
  });
  for (const bool at_least : {true, false}) {
    const std::string name = at_least ? "expect at-least" : "expect at-most";
    // The name is captured as a copy, since the loop's string dies after registration. The usage
    // text is a temporary that lives until the need call returns, which is long enough for its
    // c_str.
    add_command(name, [need, at_least, name](Harness& h, const std::vector<ScriptToken>& args) {
      if (!need(h, args, 2, 2, (name + " PATH NUMBER").c_str())) {
        return;
      }
      const auto bound = parse_double(args[1].text);
      if (!bound) {
        h.error(name + " takes a number, got " + args[1].text);
        return;
      }
      auto value = h.read_path(args[0].text);
      if (!value) {
        return;
      }
      // Integers and floats both widen to double without loss, and the comparison has no
      // tolerance. A float field set to 0.1 widens to about 0.1000000015, so it passes "at-least
      // 0.1" but fails "at-most 0.1".
      double found = 0.0;
      if (const auto* i = std::get_if<std::int32_t>(&value->data)) {
        found = *i;
      } else if (const auto* f = std::get_if<float>(&value->data)) {
        found = *f;
      } else {
        h.error(args[0].text + " is not a number: " + describe_value(*value));
        return;
      }
      const bool ok = at_least ? found >= *bound : found <= *bound;
      ok ? h.pass()
         : h.fail(args[0].text + ": expected " + (at_least ? "at least " : "at most ") + args[1].text + ", found " +
                  describe_value(*value));
    });
  }
  add_command("expect timescale", [need](Harness& h, const std::vector<ScriptToken>& args) {
    if (!need(h, args, 1, 1, "expect timescale VALUE")) {
      return;
    }
    const auto v = parse_double(args[0].text);
    Runtime* rt = h.runtime();
    if (!v) {
      h.error("expect timescale takes a number, got " + args[0].text);
      return;
    }
    // Before the game starts the scale counts as 1, the normal speed, so this check needs no
    // start.
    const double found = rt != nullptr ? rt->time_scale() : 1.0;
    std::abs(found - *v) <= kFloatTolerance
        ? h.pass()
        : h.fail("expected time scale " + args[0].text + ", found " + describe_value(static_cast<float>(found)));
  });
  add_command("expect audio-paused", [need](Harness& h, const std::vector<ScriptToken>& args) {
    if (!need(h, args, 1, 1, "expect audio-paused true|false") || (args[0].text != "true" && args[0].text != "false")) {
      // A wrong count was already reported by need; this message is only for a single argument
      // that is neither word, so one bad line gives one error.
      if (args.size() == 1) {
        h.error("expect audio-paused takes true or false");
      }
      return;
    }
    Runtime* rt = h.runtime();
    const bool want = args[0].text == "true";
    // A game that has not started counts as not paused.
    const bool found = rt != nullptr && rt->globals().audio_listener_paused;
    found == want ? h.pass()
                  : h.fail(std::string("expected audio-paused ") + (want ? "true" : "false") + ", found " +
                           (found ? "true" : "false"));
  });
  for (const bool opened : {true, false}) {
    add_command(opened ? "expect opened" : "expect shared",
                [need, opened](Harness& h, const std::vector<ScriptToken>& args) {
                  if (!need(h, args, 1, 1, opened ? "expect opened \"ADDRESS\"" : "expect shared \"TEXT\"")) {
                    return;
                  }
                  Runtime* rt = h.started();
                  if (rt == nullptr) {
                    return;
                  }
                  // Only the latest address or text is compared, so a script has to check each one
                  // before the game opens or shares the next.
                  const std::string& found = opened ? rt->host().last_opened() : rt->host().last_shared();
                  found == args[0].text ? h.pass()
                                        : h.fail(std::string(opened ? "last opened address" : "last shared text") +
                                                 ": expected \"" + args[0].text + "\", found \"" + found + "\"");
                });
  }
  add_command("expect log", [need](Harness& h, const std::vector<ScriptToken>& args) {
    if (!need(h, args, 1, 1, "expect log \"TEXT\"")) {
      return;
    }
    // Asks the global log, not the harness's own output, and works without a started game.
    Log::global().contains(args[0].text) ? h.pass() : h.fail("no log line contains \"" + args[0].text + "\"");
  });
}

}  // namespace tr
