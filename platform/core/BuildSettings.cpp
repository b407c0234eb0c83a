#include "platform/core/BuildSettings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace tr {

std::string url_encode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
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
    log_error("build settings: cannot read " + file.string() + "; built-in defaults used");
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  const auto doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    log_error("build settings: " + file.string() + " is not valid JSON; built-in defaults used");
    return false;
  }
  auto read_string = [&](const char* key, std::string& out) {
    if (auto it = doc.find(key); it != doc.end()) {
      if (it->is_string()) {
        out = it->get<std::string>();
      } else {
        log_error(std::string("build settings: ") + key + " must be a string; default kept");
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
        log_error(std::string("build settings: ") + key + " must be true or false; default kept");
      }
    }
  };
  read_bool("test_ads", test_ads);
  read_bool("analytics", analytics);
  if (auto it = doc.find("ads"); it != doc.end() && it->is_object()) {
    for (const auto& [name, value] : it->items()) {
      if (value.is_string()) {
        ads[name] = value.get<std::string>();
      }
    }
  }
  return true;
}

std::string BuildSettings::ad_id(std::string_view name) const {
  auto it = ads.find(name);
  return it != ads.end() ? it->second : std::string();
}

std::string BuildSettings::app_details_address(std::string_view id) const {
  return store_address + "/store/apps/details?id=" + url_encode(id);
}

std::string BuildSettings::developer_page_address() const {
  return store_address + "/store/apps/developer?id=" + url_encode(developer_name);
}

}  // namespace tr
