#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace tr {

// Values of the build that the game reads at run time: store and web addresses, the
// publisher's developer name, the application identifier, the ads identifiers and the
// ad test switch, and whether analytics events are sent. They come from content/settings/build.json; a missing or malformed
// file (or entry) is logged and the built-in defaults stay.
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

  // Reads the file over the defaults; false (logged) when it could not be used.
  bool load(const std::filesystem::path& file);
  [[nodiscard]] std::string ad_id(std::string_view name) const;
  // The store's app-details page of an application, the query value URL-encoded.
  [[nodiscard]] std::string app_details_address(std::string_view id) const;
  // The store's page of a publisher.
  [[nodiscard]] std::string developer_page_address() const;
};

// Percent-encodes everything but unreserved characters (RFC 3986), for query values.
[[nodiscard]] std::string url_encode(std::string_view value);

}  // namespace tr
