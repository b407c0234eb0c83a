/*
 * Turns the text of a city file into a checked CityLayout and answers position questions about its
 * grid. parse_city_layout parses the JSON, then passes its fields through FieldReader objects that
 * share one error string, in which the first fault stays. Checks that combine fields run only
 * while that string is empty, so the sizes have to be read before the block rows, the start
 * position and the route that are tested against them. A layout is handed out only when no fault
 * was noted by the end; the CityLayout methods then rely on the row order and characters checked
 * here.
 */
#include "world/CityLayout.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/ContentReader.h"

namespace tr {

namespace {

using nlohmann::json;

// Limits columns and rows separately, so the largest city is 24 by 24, or 576 blocks.
constexpr int kMaxBlocksPerSide = 24;

// Reads fields of one JSON object, remembering the first problem found. Each read
// leaves its output untouched when the field is bad, so callers can go on and report
// only the first fault.
class FieldReader {
 public:
  // Keeps references to the object and the error string, so both must outlive the reader. Readers
  // of nested objects are given the same string, which makes the first fault of the whole document
  // win.
  FieldReader(const json& object, std::string path, std::string& error)
      : object_(object), path_(std::move(path)), error_(error) {}

  // A key whose value is null still counts as present, so it meets the type check and is refused
  // instead of falling back to the default.
  [[nodiscard]] bool has(const char* key) const { return object_.is_object() && object_.contains(key); }
  // The top-level reader has an empty path and gives "columns"; the one for "buildings" gives
  // "buildings.min_height".
  [[nodiscard]] std::string where(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

  // Returns false in either case, so a reader can end with "return fail(...)". Once a message is
  // stored, later ones are dropped.
  bool fail(const std::string& key, const std::string& what) {
    if (error_.empty()) {
      error_ = where(key) + ": " + what;
    }
    return false;
  }

  // An absent optional field counts as success and leaves the default the caller put in `out`. The
  // bounds are inclusive.
  bool number(const char* key, float& out, float lo, float hi, bool required) {
    if (!has(key)) {
      return required ? fail(key, "missing") : true;
    }
    const json& v = object_.at(key);
    if (!v.is_number()) {
      return fail(key, "must be a number");
    }
    // The range is tested on the double, before narrowing, so a number too large for a float is
    // refused and never converted.
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) {
      return fail(key,
                  "must be between " + trim(lo) + " and " + trim(hi) + " (is " + trim(static_cast<float>(d)) + ")");
    }
    out = static_cast<float>(d);
    return true;
  }

  bool integer(const char* key, int& out, int lo, int hi, bool required) {
    if (!has(key)) {
      return required ? fail(key, "missing") : true;
    }
    const json& v = object_.at(key);
    // The JSON library stores 4.0 as a floating-point number, so only a literal such as 4 passes.
    if (!v.is_number_integer()) {
      return fail(key, "must be a whole number");
    }
    // Read as 64 bits so that a value beyond the range of int is compared with the bounds before
    // it is narrowed.
    const auto n = v.get<std::int64_t>();
    if (n < lo || n > hi) {
      return fail(key, "must be between " + std::to_string(lo) + " and " + std::to_string(hi) + " (is " +
                           std::to_string(n) + ")");
    }
    out = static_cast<int>(n);
    return true;
  }

  bool text(const char* key, std::string& out, bool required) {
    if (!has(key)) {
      return required ? fail(key, "missing") : true;
    }
    const json& v = object_.at(key);
    if (!v.is_string()) {
      return fail(key, "must be a string");
    }
    out = v.get<std::string>();
    return true;
  }

  bool color(const char* key, Color& out, bool required) {
    if (!has(key)) {
      return required ? fail(key, "missing") : true;
    }
    return read_color(object_.at(key), key, out);
  }

  // Takes the value itself instead of looking up a key, so entries of the building colour list get
  // the same check; `key` serves only the message.
  bool read_color(const json& v, const std::string& key, Color& out) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
      return fail(key, "must be a colour [r, g, b] or [r, g, b, a]");
    }
    // Alpha stays 1 when the file gives three channels. The channels are gathered here first, so a
    // bad one leaves `out` as it was.
    float c[4] = {1.0F, 1.0F, 1.0F, 1.0F};
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number() || !(v[i].get<double>() >= 0.0 && v[i].get<double>() <= 1.0)) {
        return fail(key, "colour channels must be numbers from 0 to 1");
      }
      c[i] = v[i].get<float>();
    }
    out = Color{c[0], c[1], c[2], c[3]};
    return true;
  }

  bool vec3(const char* key, Vec3& out, float limit, bool required) {
    if (!has(key)) {
      return required ? fail(key, "missing") : true;
    }
    const json& v = object_.at(key);
    if (!v.is_array() || v.size() != 3) {
      return fail(key, "must be [x, y, z]");
    }
    Vec3 r{0.0F};
    for (std::size_t i = 0; i < 3; ++i) {
      // Written as "not within the limit" so that a NaN, for which every ordering comparison is
      // false, would be refused too.
      if (!v[i].is_number() || !(std::abs(v[i].get<double>()) <= limit)) {
        return fail(key, "coordinates must be numbers within " + trim(limit));
      }
      r[static_cast<int>(i)] = v[i].get<float>();
    }
    out = r;
    return true;
  }

  // A nested object; null (with the fault noted) when present but not an object.
  const json* child(const char* key, bool required) {
    // Null comes back both for an absent object and for one of the wrong type. The caller skips
    // its block either way, and the error string tells the two apart.
    if (!has(key)) {
      if (required) {
        fail(key, "missing");
      }
      return nullptr;
    }
    const json& v = object_.at(key);
    if (!v.is_object()) {
      fail(key, "must be an object");
      return nullptr;
    }
    return &v;
  }

  // Throws when the key is absent, so call has() first.
  [[nodiscard]] const json& at(const char* key) const { return object_.at(key); }

 private:
  // std::to_string writes six decimals: "2.500000" becomes "2.5", and "300.000000" loses its zeros
  // up to the point, then the point itself. The point stops the loop, so the zeros of 300 survive.
  static std::string trim(float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') {
      s.pop_back();
    }
    if (!s.empty() && s.back() == '.') {
      s.pop_back();
    }
    return s;
  }

  const json& object_;
  std::string path_;
  std::string& error_;
};

// Needs columns and rows to be read and valid. Rows are appended as they pass, so a fault leaves a
// partial list, which is dropped with the rest of the layout.
bool read_blocks(FieldReader& r, CityLayout& city) {
  if (!r.has("blocks")) {
    return r.fail("blocks", "missing");
  }
  const json& rows = r.at("blocks");
  if (!rows.is_array()) {
    return r.fail("blocks", "must be a list of strings, one per row of blocks");
  }
  if (static_cast<int>(rows.size()) != city.rows) {
    return r.fail("blocks", std::to_string(rows.size()) + " rows, the city has " + std::to_string(city.rows));
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string key = "blocks[" + std::to_string(i) + "]";
    if (!rows[i].is_string()) {
      return r.fail(key, "must be a string");
    }
    const std::string row = rows[i].get<std::string>();
    if (static_cast<int>(row.size()) != city.columns) {
      return r.fail(key,
                    std::to_string(row.size()) + " blocks, the city has " + std::to_string(city.columns) + " columns");
    }
    for (const char c : row) {
      // Only these four characters get through, which is what makes the cast to BlockKind in
      // CityLayout::block valid.
      if (c != 'B' && c != 'P' && c != 'L' && c != '.') {
        return r.fail(key, std::string("unknown block '") + c + "' (B buildings, P park, L car park, . empty)");
      }
    }
    city.blocks.push_back(row);
  }
  return true;
}

bool read_route(FieldReader& r, CityLayout& city) {
  if (!r.has("route")) {
    return true;
  }
  const json& route = r.at("route");
  // A loop along the grid's roads that never turns back has at least four corners.
  if (!route.is_array() || route.size() < 4) {
    return r.fail("route", "must be a list of at least four junctions [i, j]");
  }
  for (std::size_t k = 0; k < route.size(); ++k) {
    const json& p = route[k];
    const std::string key = "route[" + std::to_string(k) + "]";
    if (!p.is_array() || p.size() != 2 || !p[0].is_number_integer() || !p[1].is_number_integer()) {
      return r.fail(key, "must be a junction [i, j]");
    }
    const auto i = p[0].get<std::int64_t>();
    const auto j = p[1].get<std::int64_t>();
    // There is one more junction than blocks along each axis, so i may equal columns: five columns
    // have junctions 0 to 5.
    if (i < 0 || i > city.columns || j < 0 || j > city.rows) {
      return r.fail(key, "junction [" + std::to_string(i) + ", " + std::to_string(j) + "] is outside the city (0.." +
                             std::to_string(city.columns) + ", 0.." + std::to_string(city.rows) + ")");
    }
    city.route.emplace_back(static_cast<int>(i), static_cast<int>(j));
  }
  const std::size_t n = city.route.size();
  // The sign of the step from junction k to the next, wrapping at the end so the last leg leads
  // back to the first: [0, 0] to [3, 0] gives (1, 0).
  auto direction = [&](std::size_t k) {
    const auto& a = city.route[k % n];
    const auto& b = city.route[(k + 1) % n];
    return std::pair<int, int>((b.first > a.first) - (b.first < a.first),
                               (b.second > a.second) - (b.second < a.second));
  };
  for (std::size_t k = 0; k < n; ++k) {
    const auto& a = city.route[k];
    const auto& b = city.route[(k + 1) % n];
    // Exactly one coordinate has to change. [0, 0] to [3, 2] gives false == false and a repeated
    // junction gives true == true, so both are refused; [0, 0] to [3, 0] gives false == true and
    // passes.
    if ((a.first == b.first) == (a.second == b.second)) {
      city.route.clear();
      return r.fail("route[" + std::to_string(k) + "]",
                    "the loop must go along one road to the next junction (change i or j, not both)");
    }
  }
  // Runs after the check above because a leg of no length would have direction (0, 0), which
  // equals its own opposite. The message names the junction where the two legs meet.
  for (std::size_t k = 0; k < n; ++k) {
    const auto d0 = direction(k);
    const auto d1 = direction(k + 1);
    if (d0.first == -d1.first && d0.second == -d1.second) {
      city.route.clear();
      return r.fail("route[" + std::to_string((k + 1) % n) + "]", "the loop turns back on itself");
    }
  }
  return true;
}

}  // namespace

// With five columns and a pitch of 68 m, junction 0 lies at x = (0 - 2.5) * 68 = -170 and junction
// 5 at 170.
Vec3 CityLayout::junction(int i, int j) const {
  return {(static_cast<float>(i) - static_cast<float>(columns) * 0.5F) * pitch(), 0.0F,
          (static_cast<float>(j) - static_cast<float>(rows) * 0.5F) * pitch()};
}

// Anything outside the grid, or a layout whose rows are not filled in, reads as Empty.
BlockKind CityLayout::block(int c, int r) const {
  if (c < 0 || r < 0 || c >= columns || r >= rows || blocks.size() != static_cast<std::size_t>(rows)) {
    return BlockKind::Empty;
  }
  // Rows are stored from the north but r counts from the south: with four rows, r = 0 reads
  // blocks[3].
  const std::string& row = blocks[static_cast<std::size_t>(rows - 1 - r)];
  return static_cast<std::size_t>(c) < row.size() ? static_cast<BlockKind>(row[static_cast<std::size_t>(c)])
                                                  : BlockKind::Empty;
}

// The midpoint of the block's south-west and north-east junctions.
Vec3 CityLayout::block_center(int c, int r) const { return (junction(c, r) + junction(c + 1, r + 1)) * 0.5F; }

// The y of the result is the extent along Z. Five columns of 56 m blocks with 12 m roads give 5 *
// 68 / 2 + 6 = 176.
Vec2 CityLayout::half_extent() const {
  return {static_cast<float>(columns) * pitch() * 0.5F + road_width * 0.5F,
          static_cast<float>(rows) * pitch() * 0.5F + road_width * 0.5F};
}

CityLayoutResult parse_city_layout(std::string_view text, std::string_view source) {
  CityLayoutResult result;
  const std::string prefix = std::string(source) + ": ";
  std::string parse_error;
  // The parser is given the source name, and its message is passed on without adding the prefix
  // again.
  const std::optional<json> parsed = parse_content(text, source, parse_error);
  if (!parsed) {
    result.error = parse_error;
    return result;
  }
  const json& doc = *parsed;
  if (!doc.is_object()) {
    result.error = prefix + "must hold one JSON object";
    return result;
  }
  std::string error;
  CityLayout city;
  FieldReader r(doc, "", error);
  int format = 0;
  r.integer("format", format, 1, 1, true);
  r.text("name", city.name, true);
  int seed = 1;
  // The upper bound of 2^30 fits an int and the lower one rules out negatives, so the cast below
  // keeps the value.
  r.integer("seed", seed, 0, 1 << 30, false);
  city.seed = static_cast<std::uint32_t>(seed);
  r.integer("columns", city.columns, 1, kMaxBlocksPerSide, true);
  r.integer("rows", city.rows, 1, kMaxBlocksPerSide, true);
  r.number("block_size", city.block_size, 24.0F, 200.0F, true);
  r.number("road_width", city.road_width, 6.0F, 40.0F, true);
  r.number("lane_width", city.lane_width, 2.5F, 5.0F, true);
  r.integer("lanes_per_direction", city.lanes_per_direction, 1, 3, true);
  r.number("sidewalk_width", city.sidewalk_width, 1.5F, 8.0F, true);
  r.number("speed_limit", city.speed_limit, 10.0F, 130.0F, false);
  // Both directions have to fit: one 3.5 m lane each way takes 7 m of a 12 m road, while two each
  // way would take 14 m and are refused.
  if (error.empty() && 2.0F * static_cast<float>(city.lanes_per_direction) * city.lane_width > city.road_width) {
    r.fail("lanes_per_direction", std::to_string(2 * city.lanes_per_direction) + " lanes of " +
                                      std::to_string(city.lane_width) + " m do not fit a road " +
                                      std::to_string(city.road_width) + " m wide");
  }
  // The same subtraction gives the planner the inner side of a block, 56 - 7 = 49 m with the
  // default sizes.
  if (error.empty() && city.block_size - 2.0F * city.sidewalk_width < 10.0F) {
    r.fail("sidewalk_width", "leaves less than 10 m inside a block");
  }
  if (error.empty()) {
    read_blocks(r, city);
  }
  if (const json* b = r.child("buildings", true); b != nullptr) {
    FieldReader br(*b, "buildings", error);
    br.number("min_height", city.buildings.min_height, 3.0F, 300.0F, true);
    br.number("max_height", city.buildings.max_height, 3.0F, 300.0F, true);
    br.number("floor_height", city.buildings.floor_height, 2.0F, 6.0F, false);
    br.integer("lots_per_side", city.buildings.lots_per_side, 1, 6, false);
    if (error.empty() && city.buildings.min_height > city.buildings.max_height) {
      br.fail("min_height", "is above max_height");
    }
    if (br.has("colors")) {
      const json& colors = b->at("colors");
      if (!colors.is_array() || colors.empty()) {
        br.fail("colors", "must be a non-empty list of colours");
      } else {
        for (std::size_t i = 0; i < colors.size() && error.empty(); ++i) {
          Color c;
          if (br.read_color(colors[i], "colors[" + std::to_string(i) + "]", c)) {
            city.buildings.colors.push_back(c);
          }
        }
      }
    }
  }
  // The planner makes its building materials per colour, so the list must hold at least one.
  if (city.buildings.colors.empty()) {
    city.buildings.colors = {{0.8F, 0.76F, 0.68F, 1.0F}};
  }
  r.number("street_trees", city.street_trees, 0.0F, 200.0F, false);
  r.number("street_lights", city.street_lights, 0.0F, 400.0F, false);
  // Zero means no trees and is let through. The planner walks the kerb in steps of this size.
  if (error.empty() && city.street_trees > 0.0F && city.street_trees < 4.0F) {
    r.fail("street_trees", "trees closer than 4 m would stand in each other");
  }
  if (error.empty() && city.street_lights > 0.0F && city.street_lights < 6.0F) {
    r.fail("street_lights", "lights closer than 6 m would stand in each other");
  }
  r.integer("traffic_cars", city.traffic_cars, 0, 200, false);
  r.integer("pedestrians", city.pedestrians, 0, 500, false);
  if (const json* s = r.child("start", true); s != nullptr) {
    FieldReader sr(*s, "start", error);
    sr.vec3("position", city.start_position, 10000.0F, true);
    sr.number("heading", city.start_heading, -360.0F, 360.0F, false);
    // half_extent() depends on the grid and road sizes, so it is used only when those were read
    // without a fault. Height is not compared with the city.
    if (error.empty()) {
      const Vec2 half = city.half_extent();
      if (std::abs(city.start_position.x) > half.x || std::abs(city.start_position.z) > half.y) {
        sr.fail("position", "is outside the city");
      }
    }
  }
  if (error.empty()) {
    read_route(r, city);
  }
  if (const json* s = r.child("sun", false); s != nullptr) {
    FieldReader sr(*s, "sun", error);
    sr.vec3("rotation", city.sun.rotation, 360.0F, false);
    sr.color("color", city.sun.color, false);
    sr.number("intensity", city.sun.intensity, 0.0F, 8.0F, false);
  }
  if (const json* s = r.child("sky", false); s != nullptr) {
    FieldReader sr(*s, "sky", error);
    // Starts from the default colours, so an empty "sky" object still sets a full sky, while
    // leaving the key out keeps city.sky empty.
    CityLayout::Sky sky;
    sr.color("top", sky.top, false);
    sr.color("horizon", sky.horizon, false);
    sr.color("bottom", sky.bottom, false);
    sr.color("ambient", sky.ambient, false);
    city.sky = sky;
  }
  // The one place where a noted fault turns into a refusal; whatever was read into `city` until
  // then is dropped.
  if (!error.empty()) {
    result.error = prefix + error;
    return result;
  }
  result.layout = std::move(city);
  return result;
}

}  // namespace tr
