/*
 * Turns untrusted JSON text into a document and reads its members with checked types and ranges.
 * Text passes through parse_content, directly or by way of open_content_table, and a ContentReader
 * is then laid over one object of the result. Its getters share find() for the lookup, the json_*
 * converters for numbers and vectors, and report() for the error line. The reader and the pointers
 * it returns refer into the caller's document, which must outlive them.
 */
#include "platform/core/ContentReader.h"

#include <cmath>

#include "platform/core/Log.h"

namespace tr {

using nlohmann::json;

namespace {

// The deepest nesting of arrays and objects in `text`, brackets inside strings not
// counted; stops counting past `limit`.
int nesting_depth(std::string_view text, int limit) {
  // A bracket counts only outside a string, so {"a": [1, "[["]} gives 2. One pass with a counter
  // uses no recursion, so the text's own depth cannot exhaust the stack here.
  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) {
        return deepest;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

const char* type_word(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "a list";
    case json::value_t::string:
      return "a string";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::discarded:
      return "nothing";
    default:
      // Signed, unsigned and floating-point values are separate types in the library; all three
      // land here.
      return "a number";
  }
}

}  // namespace

std::optional<json> parse_content(std::string_view text, std::string_view file, std::string& error) {
  const std::string name(file);
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    error = name + ": the file is empty";
    return std::nullopt;
  }
  // Must come before the parse. The count stops one past the limit, so 100 levels pass and 101 are
  // refused however much text follows.
  if (nesting_depth(text, kMaxContentDepth) > kMaxContentDepth) {
    error = name + ": nested deeper than " + std::to_string(kMaxContentDepth) + " levels";
    return std::nullopt;
  }
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    // Without exceptions the parser does not say where; a second, throwing parse of
    // text already known bad would, but may fail in the same way on huge numbers.
    try {
      const json again = json::parse(text);
      error = name + ": not valid JSON";
    } catch (const json::exception& e) {
      error = name + ": not valid JSON (" + e.what() + ")";
    }
    return std::nullopt;
  }
  return doc;
}

std::optional<json> open_content_table(std::string_view text, std::string_view file, int format, std::string& error) {
  const std::string prefix = std::string(file) + ": ";
  std::string parse_error;
  std::optional<json> doc = parse_content(text, file, parse_error);
  if (!doc) {
    // parse_error starts with the file's name, as `prefix` does.
    error = prefix + "not a JSON object (" + parse_error.substr(std::min(prefix.size(), parse_error.size())) + ")";
    return std::nullopt;
  }
  if (!doc->is_object()) {
    error = prefix + "not a JSON object";
    return std::nullopt;
  }
  const auto version = doc->find("format");
  // A missing member is tested first because the end iterator must not be dereferenced. The
  // comparison is by JSON value, so the string "1" does not match the number 1.
  if (version == doc->end() || *version != format) {
    error = prefix + "format: must be " + std::to_string(format);
    return std::nullopt;
  }
  return doc;
}

std::string brief_json(const json& value) {
  // Invalid UTF-8 in a string would make dump throw by default; the replace handler substitutes
  // it, so describing a bad value cannot itself fail.
  std::string s = value.dump(-1, ' ', false, json::error_handler_t::replace);
  constexpr std::size_t kMax = 60;
  if (s.size() > kMax) {
    s = s.substr(0, kMax) + "...";
  }
  return s;
}

std::optional<float> json_float(const json& value) {
  if (!value.is_number()) {
    return std::nullopt;
  }
  const double d = value.get<double>();
  // The range is checked while the value is still a double, because converting one beyond float's
  // range is undefined. 1e39 is a finite double but is refused here.
  if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
    return std::nullopt;
  }
  return static_cast<float>(d);
}

std::optional<std::int32_t> json_int(const json& value) {
  // Non-negative integers in parsed text are stored unsigned, so they are compared as uint64
  // first; read as int64, a value above its maximum would turn negative. 3000000000 stops here,
  // while -5 goes on to the signed branch.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(u);
  }
  // 2.0 is stored as floating point and is refused, even though its value is whole.
  if (!value.is_number_integer()) {
    return std::nullopt;
  }
  const auto v = value.get<std::int64_t>();
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(v);
}

std::optional<Vec3> json_vec3(const json& value, bool allow_2d) {
  if (!value.is_array() || (value.size() != 3 && !(allow_2d && value.size() == 2))) {
    return std::nullopt;
  }
  // Starting from zero gives the two-element form its z: [4, 5] becomes (4, 5, 0). One unusable
  // element rejects the whole vector.
  Vec3 out(0.0F);
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto f = json_float(value[i]);
    if (!f) {
      return std::nullopt;
    }
    out[static_cast<glm::length_t>(i)] = *f;
  }
  return out;
}

std::optional<Color> json_color(const json& value) {
  if (!value.is_array() || (value.size() != 3 && value.size() != 4)) {
    return std::nullopt;
  }
  // The fourth entry stays 1 when only three are given. Components are not held to 0..1, so 2.5
  // passes through unchanged.
  float c[4] = {1.0F, 1.0F, 1.0F, 1.0F};
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto f = json_float(value[i]);
    if (!f) {
      return std::nullopt;
    }
    c[i] = *f;
  }
  return Color{c[0], c[1], c[2], c[3]};
}

// Keeps a pointer to `object`, not a copy. Anything but an object leaves object_ null, which makes
// find() return null and so every getter act as if its member were missing. An empty `report` is
// replaced by the log, because calling an empty std::function throws.
ContentReader::ContentReader(const json& object, std::string file, std::string where, Report report)
    : object_(object.is_object() ? &object : nullptr),
      file_(std::move(file)),
      where_(std::move(where)),
      report_(report ? std::move(report) : Report([](const std::string& line) { log_error(line); })) {
  if (object_ == nullptr) {
    this->report("", std::string("must be an object, not ") + type_word(object) + "; skipped");
  }
}

void ContentReader::report(std::string_view member, std::string_view what) const {
  // Empty parts drop out together with their separator: file "a.json", where "clip 3" and member
  // "speed" give "a.json: clip 3: speed: ...", while a top-level fault of the object itself gives
  // "a.json: ...".
  std::string line = file_;
  if (!where_.empty()) {
    line += ": " + where_;
  }
  if (!member.empty()) {
    line += ": ";
    line += member;
  }
  line += ": ";
  line += what;
  report_(line);
}

bool ContentReader::has(std::string_view key) const { return find(key) != nullptr; }

const json* ContentReader::find(std::string_view key) const {
  if (object_ == nullptr) {
    return nullptr;
  }
  const auto it = object_->find(key);
  return it != object_->end() ? &*it : nullptr;
}

std::optional<std::string> ContentReader::text(std::string_view key) {
  const json* v = find(key);
  if (v == nullptr) {
    return std::nullopt;
  }
  if (!v->is_string()) {
    report(key, std::string("must be a string, not ") + type_word(*v) + "; ignored");
    return std::nullopt;
  }
  return v->get<std::string>();
}

std::string ContentReader::text(std::string_view key, std::string fallback) {
  const json* v = find(key);
  if (v == nullptr) {
    return fallback;
  }
  if (!v->is_string()) {
    report(key, std::string("must be a string, not ") + type_word(*v) + "; \"" + fallback + "\" used");
    return fallback;
  }
  return v->get<std::string>();
}

bool ContentReader::flag(std::string_view key, bool fallback) {
  const json* v = find(key);
  if (v == nullptr) {
    return fallback;
  }
  if (!v->is_boolean()) {
    report(key,
           std::string("must be true or false, not ") + type_word(*v) + "; " + (fallback ? "true" : "false") + " used");
    return fallback;
  }
  return v->get<bool>();
}

// Both bounds are inclusive. The fallback is returned as given, without being checked against
// them, so a caller may pass one outside the range as a marker.
std::int32_t ContentReader::integer(std::string_view key, std::int32_t fallback, std::int32_t lo, std::int32_t hi) {
  const json* v = find(key);
  if (v == nullptr) {
    return fallback;
  }
  const auto n = json_int(*v);
  if (!n || *n < lo || *n > hi) {
    report(key, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " +
                    brief_json(*v) + "; " + std::to_string(fallback) + " used");
    return fallback;
  }
  return *n;
}

float ContentReader::number(std::string_view key, float fallback, float lo, float hi) {
  const json* v = find(key);
  if (v == nullptr) {
    return fallback;
  }
  const auto f = json_float(*v);
  // The null test must come first, as it guards the dereferences after it; a value too large for a
  // float is therefore reported the same way as one outside lo..hi.
  if (!f || *f < lo || *f > hi) {
    report(key, "must be a number from " + brief_json(lo) + " to " + brief_json(hi) + ", not " + brief_json(*v) + "; " +
                    brief_json(fallback) + " used");
    return fallback;
  }
  return *f;
}

// Keeps double precision and has no bounds beyond being finite, so 1e300 is accepted here though
// the float overload refuses it.
std::optional<double> ContentReader::number(std::string_view key) {
  const json* v = find(key);
  if (v == nullptr) {
    return std::nullopt;
  }
  if (!v->is_number() || !std::isfinite(v->get<double>())) {
    report(key, "must be a number, not " + brief_json(*v) + "; ignored");
    return std::nullopt;
  }
  return v->get<double>();
}

std::optional<Vec3> ContentReader::vec3(std::string_view key, bool allow_2d) {
  const json* v = find(key);
  if (v == nullptr) {
    return std::nullopt;
  }
  auto out = json_vec3(*v, allow_2d);
  if (!out) {
    report(key, std::string(allow_2d ? "must be [x, y, z] or [x, y]" : "must be [x, y, z]") + ", not " +
                    brief_json(*v) + "; ignored");
  }
  return out;
}

// The result is either null or an array, so a caller needs only the null test before walking it.
const json* ContentReader::list(std::string_view key) {
  const json* v = find(key);
  if (v != nullptr && !v->is_array()) {
    report(key, std::string("must be a list, not ") + type_word(*v) + "; ignored");
    return nullptr;
  }
  return v;
}

const json* ContentReader::object(std::string_view key) {
  const json* v = find(key);
  if (v != nullptr && !v->is_object()) {
    report(key, std::string("must be an object, not ") + type_word(*v) + "; ignored");
    return nullptr;
  }
  return v;
}

}  // namespace tr
