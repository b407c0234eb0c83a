#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace tr {

// Every content file (scenes, templates, cities, levels, animations, settings) is
// parsed and read through this file, so that no loader can be brought down by its
// data: parsing never throws, and a member of the wrong type, out of range or missing
// is one error line naming the file, the object and the member, after which the
// caller goes on with the member's default.

// Deeper nesting than this is refused before parsing: the loaders walk objects
// recursively, and no shipped file comes near it.
inline constexpr int kMaxContentDepth = 100;

// Parses a content file's text. Null, with a one-line `error` naming `file`, when the
// text is not JSON (numbers out of range such as 1e999 included), is empty, or nests
// deeper than kMaxContentDepth.
[[nodiscard]] std::optional<nlohmann::json> parse_content(std::string_view text, std::string_view file,
                                                          std::string& error);

// Opens a content table (the levels, side missions, speed cameras, pickups): a JSON
// object whose "format" is `format`. Null otherwise, with one `error` line starting
// "FILE: " ("not a JSON object (why)", "not a JSON object", "format: must be N").
[[nodiscard]] std::optional<nlohmann::json> open_content_table(std::string_view text, std::string_view file, int format,
                                                               std::string& error);

// Reads the list `key` of an opened table into `rows`, one row at a time by `read`
// (`std::optional<std::string> read(const nlohmann::json&, Row&)`, the problem after the
// row's path, such as ".speed: must be ..."), and refuses a second row of one `name`:
// the names are keys elsewhere (a pickup's is its key in the profile). False with one
// `error` line starting "FILE: " at the first fault.
template <typename Row, typename Read>
bool read_named_rows(const nlohmann::json& table, std::string_view file, const char* key, std::string_view kind,
                     Read read, std::vector<Row>& rows, std::string& error) {
  const std::string prefix = std::string(file) + ": ";
  const auto list = table.find(key);
  if (list == table.end() || !list->is_array()) {
    error = prefix + key + ": must be a list";
    return false;
  }
  std::set<std::string> names;
  for (std::size_t n = 0; n < list->size(); ++n) {
    Row row;
    const std::string where = prefix + key + "[" + std::to_string(n) + "]";
    if (const std::optional<std::string> problem = read((*list)[n], row)) {
      error = where + *problem;
      return false;
    }
    if (!names.insert(row.name).second) {
      error = where + ".name: \"" + row.name + "\" is already a " + std::string(kind) + "'s name";
      return false;
    }
    rows.push_back(std::move(row));
  }
  return true;
}

// A JSON value in a few words for an error line (long values cut short).
[[nodiscard]] std::string brief_json(const nlohmann::json& value);

// The number as a float when it is a number and fits one (finite).
[[nodiscard]] std::optional<float> json_float(const nlohmann::json& value);
// The number as an int32 when it is a whole number in range.
[[nodiscard]] std::optional<std::int32_t> json_int(const nlohmann::json& value);
// [x, y, z], or [x, y] with z = 0 when `allow_2d`.
[[nodiscard]] std::optional<Vec3> json_vec3(const nlohmann::json& value, bool allow_2d);
// [r, g, b] or [r, g, b, a] (alpha 1 when left out).
[[nodiscard]] std::optional<Color> json_color(const nlohmann::json& value);

// Reads the members of one object of a content file. Each getter returns the member,
// or `fallback` when it is missing (silently) or unusable (reported: "FILE: OBJECT:
// MEMBER: must be a string; default kept"). A value that is not an object is
// reported once, at construction, and reads as an empty object.
class ContentReader {
 public:
  using Report = std::function<void(const std::string& line)>;

  // `where` names the object within the file ("object Canvas/Bar", "clip 3"); empty
  // for the file's top level. Reports go to the log unless `report` says otherwise.
  ContentReader(const nlohmann::json& object, std::string file, std::string where, Report report = {});

  [[nodiscard]] bool valid() const { return object_ != nullptr; }
  [[nodiscard]] bool has(std::string_view key) const;
  // The member's raw value, or null when missing.
  [[nodiscard]] const nlohmann::json* find(std::string_view key) const;

  [[nodiscard]] std::string text(std::string_view key, std::string fallback);
  [[nodiscard]] std::optional<std::string> text(std::string_view key);
  [[nodiscard]] bool flag(std::string_view key, bool fallback);
  [[nodiscard]] std::int32_t integer(std::string_view key, std::int32_t fallback,
                                     std::int32_t lo = std::numeric_limits<std::int32_t>::min(),
                                     std::int32_t hi = std::numeric_limits<std::int32_t>::max());
  [[nodiscard]] float number(std::string_view key, float fallback, float lo = -std::numeric_limits<float>::max(),
                             float hi = std::numeric_limits<float>::max());
  [[nodiscard]] std::optional<double> number(std::string_view key);
  [[nodiscard]] std::optional<Vec3> vec3(std::string_view key, bool allow_2d = false);
  // A list or an object member; null when missing (silently) or of another type
  // (reported).
  [[nodiscard]] const nlohmann::json* list(std::string_view key);
  [[nodiscard]] const nlohmann::json* object(std::string_view key);

  // Reports a fault of `member` (empty: of the object itself), "FILE: WHERE: MEMBER: what".
  void report(std::string_view member, std::string_view what) const;
  [[nodiscard]] const std::string& file() const { return file_; }
  [[nodiscard]] const std::string& where() const { return where_; }
  [[nodiscard]] const Report& reporter() const { return report_; }

 private:
  const nlohmann::json* object_;
  std::string file_;
  std::string where_;
  Report report_;
};

}  // namespace tr
