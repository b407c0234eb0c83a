#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace tr {

// Values of the build that the game reads at run time: store and web addresses, the
// publisher's developer name, the application identifier, the ads identifiers and the
// ad test switch, whether analytics events are sent, and settings of scenes and services
// by name. They come from content/settings/build.json; a missing or malformed file (or
// entry) is logged and the built-in defaults stay. The command line may override any
// setting the file or the defaults name (set), never add one.
struct BuildSettings {
  std::string application_id = "com.trashroute.game";
  std::string store_address = "https://store.trashroute.invalid";
  std::string developer_name = "Trash Route Team";
  std::string privacy_policy_address = "https://trashroute.invalid/privacy";
  bool test_ads = true;
  // Off: the analytics service sends (and writes) nothing.
  bool analytics = true;
  // Ads identifiers by setting name (MobileAppID, MobileInterstitialID, VideoAdGameID, ...).
  std::map<std::string, std::string, std::less<>> ads;
  // Settings that scenes and services read by name (configFileUrl, ...), from the
  // file's "scene_settings" object.
  std::map<std::string, std::string, std::less<>> extra;

  // Reads the file over the defaults; false (logged) when it could not be used.
  bool load(const std::filesystem::path& file);
  [[nodiscard]] std::string ad_id(std::string_view name) const;
  // Any setting by name: a typed field under its file name (store_address, test_ads as
  // "true"/"false"), an ads identifier or an extra setting; "" when none has the name.
  [[nodiscard]] std::string get(std::string_view name) const;
  [[nodiscard]] bool has(std::string_view name) const;
  // Overrides the setting of that name; false with a one-line `error` when no setting
  // has the name or the value does not suit it (test_ads takes true or false).
  bool set(std::string_view name, std::string_view value, std::string& error);
  // The store's app-details page of an application, the query value URL-encoded.
  [[nodiscard]] std::string app_details_address(std::string_view id) const;
  // The store's page of a publisher.
  [[nodiscard]] std::string developer_page_address() const;
};

// Percent-encodes everything but unreserved characters (RFC 3986), for query values.
[[nodiscard]] std::string url_encode(std::string_view value);

}  // namespace tr
