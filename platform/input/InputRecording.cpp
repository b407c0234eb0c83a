/*
 * Turns an input recording into line-based text and back, then feeds its events to the router
 * during a replay. Writing goes line by line, with each event spelled by event_text. Reading cuts
 * the text into lines, splits a line into words, converts them with the strict number readers and
 * hands event lines to parse_event. The two directions must stay in step: a spelling changed in
 * event_text needs the same change in parse_event. Parsing also enforces the ascending frame order
 * that playback relies on to know when to stop.
 */
#include "platform/input/InputRecording.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/input/InputRouter.h"

namespace tr {

namespace {

constexpr std::string_view kMagic = "trashroute-recording";

// One word of a line after unescaping. `quoted` keeps the difference between 5 and "5": the number
// readers refuse a quoted word, while settings, profile keys and axis names demand one.
struct Word {
  std::string text;
  bool quoted = false;
};

// Escapes just the two characters that split treats specially inside a string, so a"b is written
// as "a\"b" and reads back unchanged.
std::string quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
  return out + "\"";
}

// Shortest text that reads back to the same float.
std::string number(float value) {
  // to_chars without a precision picks the shortest form that round-trips, which for a float fits
  // well inside 32 characters. It adds no terminating null, hence the string is built from the
  // range up to `end`.
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

// Words of a line; nullopt for an unterminated string.
std::optional<std::vector<Word>> split(std::string_view line) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    Word w;
    if (line[i] == '"') {
      w.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        // A backslash takes the next character literally, so an escaped quote doesn't close the
        // string. A backslash that ends the line has nothing to escape: it is kept as text, and
        // the string then counts as unterminated.
        if (c == '\\' && i < line.size()) {
          w.text += line[i++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          w.text += c;
        }
      }
      if (!closed) {
        return std::nullopt;
      }
    } else {
      // A bare word runs to the next blank; a quote in the middle of it is an ordinary character.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
        w.text += line[i++];
      }
    }
    words.push_back(std::move(w));
  }
  return words;
}

// The whole word has to be a number. from_chars stops at the first character it can't use, so
// "12x" leaves ptr short of the end and is refused; "-1" and values beyond 64 bits fail through
// ec.
std::optional<std::uint64_t> read_unsigned(const Word& w) {
  std::uint64_t v = 0;
  const char* end = w.text.data() + w.text.size();
  const auto [ptr, ec] = std::from_chars(w.text.data(), end, v);
  if (w.quoted || w.text.empty() || ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return v;
}

// Works as read_unsigned does but accepts a leading minus. Callers narrow the 64-bit result
// themselves after a range check.
std::optional<std::int64_t> read_signed(const Word& w) {
  std::int64_t v = 0;
  const char* end = w.text.data() + w.text.size();
  const auto [ptr, ec] = std::from_chars(w.text.data(), end, v);
  if (w.quoted || w.text.empty() || ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return v;
}

std::optional<float> read_float(const Word& w) {
  if (w.quoted || w.text.empty()) {
    return std::nullopt;
  }
  char* end = nullptr;
  const float v = std::strtof(w.text.c_str(), &end);
  // strtof accepts more than a recording may hold: "1.5abc" stops early and is caught by the end
  // pointer, while "inf", "nan" and an overflowing "1e99" are caught by isfinite.
  if (end != w.text.c_str() + w.text.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

std::string event_text(const InputEvent& e) {
  using K = InputEvent::Kind;
  const auto at = [&] { return number(e.at.x) + " " + number(e.at.y); };
  switch (e.kind) {
    case K::PointerDown:
      return "pointer-down " + std::to_string(e.pointer) + " " + at();
    case K::PointerMove:
      return "pointer-move " + std::to_string(e.pointer) + " " + at();
    case K::PointerUp:
      return "pointer-up " + std::to_string(e.pointer) + " " + at();
    case K::Scroll:
      return "scroll " + number(e.value);
    case K::KeyDown:
      // Flags are written with shift before repeat; the reader takes them in either order.
      return "key-down " + std::string(key_name(e.key)) + (e.shift ? " shift" : "") + (e.repeat ? " repeat" : "");
    case K::KeyUp:
      return "key-up " + std::string(key_name(e.key));
    case K::PadAxis:
      return "pad-axis " + std::string(pad_axis_name(e.pad_axis)) + " " + number(e.value);
    case K::PadDown:
      return "pad-down " + std::string(pad_button_name(e.button));
    case K::PadUp:
      return "pad-up " + std::string(pad_button_name(e.button));
    case K::PadLost:
      return "pad-lost";
    case K::Tilt:
      return "tilt " + number(e.value);
    case K::FocusLost:
      return std::string("focus-lost ") + (e.pause ? "pause" : "keep");
    case K::ScreenSize:
      return "screen " + at();
    case K::Axis:
      return "axis " + quote(e.name) + " " + number(e.value);
  }
  return "?";
}

// The event of a line's words after the frame number; nullopt with `why`.
std::optional<InputEvent> parse_event(const std::vector<Word>& w, std::string& why) {
  using K = InputEvent::Kind;
  // The caller must have checked that there are at least two words: w[1] is read here
  // unconditionally, and the unsigned subtraction below would wrap with fewer.
  const std::string& kind = w[1].text;
  const std::size_t args = w.size() - 2;
  InputEvent e;
  // Checks the argument count before a handler indexes into the words, and fills `why` on a
  // mismatch. Handlers have to call it first, since w[2] and beyond exist only once it has passed.
  const auto wants = [&](std::size_t n, const char* usage) {
    if (args != n) {
      why = kind + " takes " + usage;
      return false;
    }
    return true;
  };
  const auto pointer_at = [&](K k) -> std::optional<InputEvent> {
    if (!wants(3, "POINTER X Y")) {
      return std::nullopt;
    }
    const auto p = read_signed(w[2]);
    const auto x = read_float(w[3]);
    const auto y = read_float(w[4]);
    // The range is tested on the 64-bit value, before the cast to int could narrow it.
    if (!p || *p < 0 || *p > 64 || !x || !y) {
      why = kind + " takes a pointer 0..64 and two numbers";
      return std::nullopt;
    }
    e.kind = k;
    e.pointer = static_cast<int>(*p);
    e.at = Vec2(*x, *y);
    return e;
  };
  const auto one_number = [&](K k) -> std::optional<InputEvent> {
    if (!wants(1, "a number")) {
      return std::nullopt;
    }
    const auto v = read_float(w[2]);
    if (!v) {
      why = kind + " takes a number, not " + w[2].text;
      return std::nullopt;
    }
    e.kind = k;
    e.value = *v;
    return e;
  };
  // `max_args` counts the key name too: key-down passes 3 for a name and two flags, key-up passes
  // 1 and so never enters the flag loop, which starts at word 3.
  const auto key = [&](K k, std::size_t max_args) -> std::optional<InputEvent> {
    if (args < 1 || args > max_args) {
      why = kind + (max_args > 1 ? " takes a key name, then shift or repeat" : " takes a key name");
      return std::nullopt;
    }
    const auto named = key_from_name(w[2].text);
    if (!named) {
      why = "unknown key " + w[2].text;
      return std::nullopt;
    }
    e.kind = k;
    e.key = *named;
    for (std::size_t i = 3; i < w.size(); ++i) {
      if (w[i].text == "shift") {
        e.shift = true;
      } else if (w[i].text == "repeat") {
        e.repeat = true;
      } else {
        why = "unknown key flag " + w[i].text;
        return std::nullopt;
      }
    }
    return e;
  };
  const auto button = [&](K k) -> std::optional<InputEvent> {
    if (!wants(1, "a gamepad button")) {
      return std::nullopt;
    }
    const auto b = pad_button_from_name(w[2].text);
    if (!b) {
      why = "unknown gamepad button " + w[2].text;
      return std::nullopt;
    }
    e.kind = k;
    e.button = *b;
    return e;
  };
  if (kind == "pointer-down") {
    return pointer_at(K::PointerDown);
  }
  if (kind == "pointer-move") {
    return pointer_at(K::PointerMove);
  }
  if (kind == "pointer-up") {
    return pointer_at(K::PointerUp);
  }
  if (kind == "scroll") {
    return one_number(K::Scroll);
  }
  if (kind == "tilt") {
    return one_number(K::Tilt);
  }
  if (kind == "key-down") {
    return key(K::KeyDown, 3);
  }
  if (kind == "key-up") {
    return key(K::KeyUp, 1);
  }
  if (kind == "pad-down") {
    return button(K::PadDown);
  }
  if (kind == "pad-up") {
    return button(K::PadUp);
  }
  if (kind == "pad-lost") {
    if (!wants(0, "nothing")) {
      return std::nullopt;
    }
    e.kind = K::PadLost;
    return e;
  }
  if (kind == "pad-axis") {
    if (!wants(2, "AXIS VALUE")) {
      return std::nullopt;
    }
    const auto a = pad_axis_from_name(w[2].text);
    const auto v = read_float(w[3]);
    if (!a || !v) {
      why = "pad-axis takes LeftX, LeftY, TriggerLeft or TriggerRight and a number";
      return std::nullopt;
    }
    e.kind = K::PadAxis;
    e.pad_axis = *a;
    e.value = *v;
    return e;
  }
  if (kind == "focus-lost") {
    // The count check comes first so that its failure short-circuits the reads of w[2].
    if (!wants(1, "pause or keep") || (w[2].text != "pause" && w[2].text != "keep")) {
      why = "focus-lost takes pause or keep";
      return std::nullopt;
    }
    e.kind = K::FocusLost;
    e.pause = w[2].text == "pause";
    return e;
  }
  if (kind == "screen") {
    if (!wants(2, "WIDTH HEIGHT")) {
      return std::nullopt;
    }
    const auto x = read_float(w[2]);
    const auto y = read_float(w[3]);
    // The router raises smaller sizes to 1 itself; here they are refused as a malformed line
    // instead.
    if (!x || !y || *x < 1.0F || *y < 1.0F) {
      why = "screen takes a width and a height of at least 1";
      return std::nullopt;
    }
    e.kind = K::ScreenSize;
    e.at = Vec2(*x, *y);
    return e;
  }
  if (kind == "axis") {
    if (!wants(2, "\"NAME\" VALUE")) {
      return std::nullopt;
    }
    const auto v = read_float(w[3]);
    if (!w[2].quoted || !v) {
      why = "axis takes a quoted name and a number";
      return std::nullopt;
    }
    e.kind = K::Axis;
    e.name = w[2].text;
    e.value = *v;
    return e;
  }
  why = "unknown event " + kind;
  return std::nullopt;
}

}  // namespace

// The order is header, scene, seed, settings, profile, events, end. The header must come first and
// the end line last for parse_recording to accept the text. Events are written as they stand, so
// they must already be in ascending frame order.
std::string format_recording(const InputRecording& r) {
  std::string out = std::string(kMagic) + " " + std::to_string(InputRecording::kVersion) + "\n";
  out += "scene " + quote(r.scene) + "\n";
  out += "seed " + std::to_string(r.seed) + "\n";
  for (const auto& [name, value] : r.settings) {
    out += "setting " + quote(name) + " " + quote(value) + "\n";
  }
  for (const StoreEntry& entry : r.profile) {
    if (const auto* i = std::get_if<std::int32_t>(&entry.value)) {
      out += "profile int " + quote(entry.key) + " " + std::to_string(*i) + "\n";
    } else {
      out += "profile string " + quote(entry.key) + " " + quote(std::get<std::string>(entry.value)) + "\n";
    }
  }
  for (const TimedInputEvent& t : r.events) {
    out += std::to_string(t.frame) + " " + event_text(t.event) + "\n";
  }
  out += "end " + std::to_string(r.end_frame) + "\n";
  return out;
}

std::optional<InputRecording> parse_recording(std::string_view text, std::string& error) {
  InputRecording r;
  // Counts every line from 1, blank ones included, so error messages match what an editor shows.
  // Within this function it hides the number() helper.
  int number = 0;
  bool header = false;
  bool scene = false;
  bool seed = false;
  bool ended = false;
  const auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  while (!text.empty()) {
    const std::size_t cut = text.find('\n');
    std::string_view line = text.substr(0, cut);
    // The last line may lack a newline: substr has then already taken the whole rest, and the text
    // is emptied to end the loop.
    text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
    ++number;
    // Accepts files with CRLF line ends; otherwise the carriage return would stick to the last
    // word and spoil its number or name.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    const auto words = split(line);
    if (!words) {
      return fail("unterminated string");
    }
    if (words->empty()) {
      continue;
    }
    const std::vector<Word>& w = *words;
    // Tested after blank lines are skipped, so empty lines may follow the end line but nothing
    // else may.
    if (ended) {
      return fail("text after end");
    }
    if (!header) {
      if (w.size() != 2 || w[0].text != kMagic) {
        return fail("not a recording (it starts with \"" + std::string(kMagic) + " VERSION\")");
      }
      // Compared as text, so the version has to be spelled exactly as the writer spells it; "01"
      // is refused.
      if (w[1].text != std::to_string(InputRecording::kVersion)) {
        return fail("recording version " + w[1].text + " is not " + std::to_string(InputRecording::kVersion));
      }
      header = true;
      continue;
    }
    const std::string& word = w[0].text;
    if (word == "scene") {
      if (w.size() != 2 || w[1].text.empty()) {
        return fail("scene takes a scene name");
      }
      r.scene = w[1].text;
      scene = true;
    } else if (word == "seed") {
      const auto v = w.size() == 2 ? read_unsigned(w[1]) : std::nullopt;
      // Read as 64 bits first so that 4294967296 is refused rather than wrapping to 0 in the cast.
      if (!v || *v > std::numeric_limits<std::uint32_t>::max()) {
        return fail("seed takes a whole number 0..4294967295");
      }
      r.seed = static_cast<std::uint32_t>(*v);
      seed = true;
    } else if (word == "setting") {
      // The value may be empty but the name may not. Repeated names are all kept, in file order.
      if (w.size() != 3 || !w[1].quoted || !w[2].quoted || w[1].text.empty()) {
        return fail("setting takes a quoted name and a quoted value");
      }
      r.settings.emplace_back(w[1].text, w[2].text);
    } else if (word == "profile") {
      if (w.size() != 4 || !w[2].quoted || (w[1].text != "int" && w[1].text != "string")) {
        return fail("profile takes int or string, a quoted key and a value");
      }
      if (w[1].text == "int") {
        const auto v = read_signed(w[3]);
        if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max()) {
          return fail("profile int takes a 32-bit whole number");
        }
        r.profile.push_back(StoreEntry{w[2].text, static_cast<std::int32_t>(*v)});
      } else {
        if (!w[3].quoted) {
          return fail("profile string takes a quoted value");
        }
        r.profile.push_back(StoreEntry{w[2].text, w[3].text});
      }
    } else if (word == "end") {
      const auto v = w.size() == 2 ? read_unsigned(w[1]) : std::nullopt;
      if (!v) {
        return fail("end takes the frame count the run ended at");
      }
      // An end equal to the last event's frame is allowed: with the last event at 3600, "end 3600"
      // passes and "end 3599" fails.
      if (!r.events.empty() && r.events.back().frame > *v) {
        return fail("end comes before the last event's frame");
      }
      r.end_frame = *v;
      ended = true;
    } else if (const auto frame = read_unsigned(w[0])) {
      if (w.size() < 2) {
        return fail("an event line is FRAME EVENT ARGS...");
      }
      // Equal frames pass and keep their file order, so several events can share a frame. A step
      // back is refused because apply_due stops at the first event still to come and would hold up
      // the earlier one behind it.
      if (!r.events.empty() && r.events.back().frame > *frame) {
        return fail("frame " + w[0].text + " comes after frame " + std::to_string(r.events.back().frame));
      }
      std::string why;
      auto e = parse_event(w, why);
      if (!e) {
        return fail(why);
      }
      r.events.push_back(TimedInputEvent{*frame, std::move(*e)});
    } else {
      return fail("unknown line " + word);
    }
  }
  // Reached with no header when the text is empty or holds just blank lines, so there is no line
  // number to report.
  if (!header) {
    error = "empty file: not a recording";
    return std::nullopt;
  }
  if (!scene || !seed) {
    error = std::string("the header lacks its ") + (!scene ? "scene" : "seed") + " line";
    return std::nullopt;
  }
  // The end line is written last, so its absence is the sign of a truncated file.
  if (!ended) {
    error = "the recording has no end line (cut short?)";
    return std::nullopt;
  }
  return r;
}

// `next_` moves forward only, so an event is fed once. Comparing with <= rather than == lets a
// skipped frame catch up: with events at 0, 12 and 30, a first call at frame 12 feeds the first
// two in order and leaves the third. Events go through feed(), so a recorder set on the router
// sees them as well.
void InputPlayback::apply_due(InputRouter& router, std::uint64_t frame) {
  while (next_ < recording_.events.size() && recording_.events[next_].frame <= frame) {
    router.feed(recording_.events[next_].event);
    ++next_;
  }
}

}  // namespace tr
