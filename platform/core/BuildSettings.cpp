/*
 * Fills the build's settings from a JSON file and answers questions about them by name. The
 * members start with their defaults, load() writes the file's entries over them, and set()
 * replaces single values; a later load() would overwrite such a replacement if the file names it.
 * get(), has() and set() all look at the switches first, then the typed strings, the ads map and
 * the extra map, so they agree on which setting a name means. load() names the typed keys itself,
 * so a new typed setting belongs both there and in typed_field or typed_switch.
 */
#include "platform/core/BuildSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/ContentReader.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

std::string url_encode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : value) {
    // Plain char may be signed; without the cast a byte such as 0xC3 could turn negative and index
    // outside kHex.
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      // The high four bits give the first digit and the low four the second: a space, 0x20,
      // becomes %20. Multi-byte UTF-8 characters are encoded byte by byte.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

bool BuildSettings::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    report_error("build settings", "cannot read ", file.string(), "; built-in defaults used");
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  const std::optional<nlohmann::json> parsed = parse_content(text.str(), file.string(), error);
  // Valid JSON such as [1] parses but has no keys to look up, so it is refused with a message of
  // its own. Nothing has been assigned yet, so the members keep their values.
  if (!parsed || !parsed->is_object()) {
    report_error("build settings", (parsed ? file.string() + " does not hold a JSON object" : error),
                 "; built-in defaults used");
    return false;
  }
  const nlohmann::json& doc = *parsed;
  // An absent key leaves the member alone without a report; a wrong type is reported and also
  // leaves it. Neither makes load() return false.
  auto read_string = [&](const char* key, std::string& out) {
    if (auto it = doc.find(key); it != doc.end()) {
      if (it->is_string()) {
        out = it->get<std::string>();
      } else {
        report_error("build settings", key, " must be a string; default kept");
      }
    }
  };
  read_string("application_id", application_id);
  read_string("store_address", store_address);
  read_string("developer_name", developer_name);
  read_string("privacy_policy_address", privacy_policy_address);
  auto read_bool = [&](const char* key, bool& out) {
    if (auto it = doc.find(key); it != doc.end()) {
      if (it->is_boolean()) {
        out = it->get<bool>();
      } else {
        report_error("build settings", key, " must be true or false; default kept");
      }
    }
  };
  read_bool("test_ads", test_ads);
  read_bool("analytics", analytics);
  // Entries are merged into the maps: a name already there gets the new value, and names the file
  // does not mention stay.
  for (const auto& [section, into] : {std::pair{"ads", &ads}, std::pair{"scene_settings", &extra}}) {
    if (auto it = doc.find(section); it != doc.end() && it->is_object()) {
      for (const auto& [name, value] : it->items()) {
        if (value.is_string()) {
          (*into)[name] = value.get<std::string>();
        } else {
          report_error("build settings", section, ".", name, " must be a string; left out");
        }
      }
    }
  }
  return true;
}

namespace {

// The typed string fields by their names in the file (const or not, as `s` is).
template <class Settings>
auto typed_field(Settings& s, std::string_view name) -> decltype(&s.application_id) {
  if (name == "application_id") {
    return &s.application_id;
  }
  if (name == "store_address") {
    return &s.store_address;
  }
  if (name == "developer_name") {
    return &s.developer_name;
  }
  if (name == "privacy_policy_address") {
    return &s.privacy_policy_address;
  }
  // Null means that the name is no typed string, which sends the callers on to the maps.
  return nullptr;
}

// The switches by their names in the file.
template <class Settings>
auto typed_switch(Settings& s, std::string_view name) -> decltype(&s.test_ads) {
  if (name == "test_ads") {
    return &s.test_ads;
  }
  if (name == "analytics") {
    return &s.analytics;
  }
  return nullptr;
}

}  // namespace

std::string BuildSettings::get(std::string_view name) const {
  // The switch is given as the same text that set() accepts, so a value read here can be set
  // again.
  if (const bool* flag = typed_switch(*this, name)) {
    return *flag ? "true" : "false";
  }
  if (const std::string* field = typed_field(*this, name)) {
    return *field;
  }
  if (auto it = ads.find(name); it != ads.end()) {
    return it->second;
  }
  if (auto it = extra.find(name); it != extra.end()) {
    return it->second;
  }
  return {};
}

// Tells an unknown name from a setting whose value is empty, since get() returns "" for both.
bool BuildSettings::has(std::string_view name) const {
  return typed_switch(*this, name) != nullptr || typed_field(*this, name) != nullptr || ads.contains(name) ||
         extra.contains(name);
}

bool BuildSettings::set(std::string_view name, std::string_view value, std::string& error) {
  if (bool* flag = typed_switch(*this, name)) {
    // Checked before the assignment, so a refused value such as "1" or "True" leaves the switch as
    // it was.
    if (value != "true" && value != "false") {
      error = "setting " + std::string(name) + " takes true or false, not \"" + std::string(value) + "\"";
      return false;
    }
    *flag = value == "true";
    return true;
  }
  if (std::string* field = typed_field(*this, name)) {
    *field = std::string(value);
    return true;
  }
  // Assigns through find() rather than operator[], which would add an entry for an unknown name.
  for (auto* map : {&ads, &extra}) {
    if (auto it = map->find(name); it != map->end()) {
      it->second = std::string(value);
      return true;
    }
  }
  error = "unknown setting " + std::string(name) + ": the build settings name no such setting";
  return false;
}

// Looks in the ads map alone, so a typed or extra setting of that name is not found here.
std::string BuildSettings::ad_id(std::string_view name) const {
  auto it = ads.find(name);
  return it != ads.end() ? it->second : std::string();
}

std::string BuildSettings::app_details_address(std::string_view id) const {
  return store_address + "/store/apps/details?id=" + url_encode(id);
}

// With the default name the query ends in id=Trash%20Route%20Team.
std::string BuildSettings::developer_page_address() const {
  return store_address + "/store/apps/developer?id=" + url_encode(developer_name);
}

}  // namespace tr
