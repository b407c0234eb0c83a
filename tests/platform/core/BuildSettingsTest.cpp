#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/BuildSettings.h"
#include "tests/support/ScratchPath.h"

namespace tr::test {
namespace {

TEST(BuildSettingsTest, queryValuesAreUrlEncoded) {
  const std::pair<const char*, const char*> cases[] = {
      {"com.trashroute.game", "com.trashroute.game"},
      {"a b&c=d", "a%20b%26c%3Dd"},
      {"Trash Route Team", "Trash%20Route%20Team"},
      {"x?id=1#frag", "x%3Fid%3D1%23frag"},
      {"\xC3\xA9", "%C3%A9"},
  };
  for (const auto& [raw, encoded] : cases) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(url_encode(raw), encoded);
  }
  BuildSettings s;
  s.store_address = "https://store.example";
  s.developer_name = "A&B";
  EXPECT_EQ(s.app_details_address("com.x&y"), "https://store.example/store/apps/details?id=com.x%26y");
  EXPECT_EQ(s.developer_page_address(), "https://store.example/store/apps/developer?id=A%26B");
}

TEST(BuildSettingsTest, badFilesKeepTheDefaults) {
  const auto dir = scratch_path("build-settings-test");
  std::filesystem::create_directories(dir);
  const struct {
    const char* name;
    const char* text;
    bool loads;
    const char* application_id;
  } cases[] = {
      {"good", R"({"application_id":"com.other","ads":{"MobileAppID":"x"}})", true, "com.other"},
      {"malformed", "{ nope", false, "com.trashroute.game"},
      {"wrong type", R"({"application_id": 5})", true, "com.trashroute.game"},
      {"missing", nullptr, false, "com.trashroute.game"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir / (std::string(c.name) + ".json");
    std::filesystem::remove(file);
    if (c.text != nullptr) {
      std::ofstream(file) << c.text;
    }
    BuildSettings s;
    EXPECT_EQ(s.load(file), c.loads);
    EXPECT_EQ(s.application_id, c.application_id);
  }
  std::filesystem::remove_all(dir);
}

TEST(BuildSettingsTest, analyticsIsOnUnlessTheFileSwitchesItOff) {
  const auto dir = scratch_path("build-settings-analytics");
  std::filesystem::create_directories(dir);
  const struct {
    const char* text;
    bool analytics;
  } cases[] = {
      {R"({})", true},
      {R"({"analytics": false})", false},
      {R"({"analytics": "no"})", true},  // wrong type: the default stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto file = dir / "build.json";
    std::ofstream(file) << c.text;
    BuildSettings s;
    EXPECT_TRUE(s.load(file));
    EXPECT_EQ(s.analytics, c.analytics);
  }
  std::filesystem::remove_all(dir);
}

// Overrides reach every setting the file or the defaults name, typed or by name, and
// nothing else: a misspelt name must not pass silently as a new setting.
TEST(BuildSettingsTest, overridesReplaceNamedSettingsAndRefuseUnknownOnes) {
  const auto dir = scratch_path("build-settings-override-test");
  std::filesystem::create_directories(dir);
  const auto file = dir / "build.json";
  std::ofstream(file) << R"({"ads":{"MobileAppID":"x"},"scene_settings":{"CrossPromoAddress":"https://a.invalid/p"}})";
  BuildSettings s;
  ASSERT_TRUE(s.load(file));
  EXPECT_EQ(s.get("CrossPromoAddress"), "https://a.invalid/p");
  const struct {
    const char* name;
    const char* value;
    bool accepted;
    const char* reads;
  } cases[] = {
      {"CrossPromoAddress", "http://127.0.0.1:8080/p.json", true, "http://127.0.0.1:8080/p.json"},
      {"MobileAppID", "y", true, "y"},
      {"store_address", "http://127.0.0.1:9", true, "http://127.0.0.1:9"},
      {"test_ads", "false", true, "false"},
      {"test_ads", "no", false, "false"},
      {"CrossPromoAdress", "x", false, ""},
      {"MobileBannerID", "x", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    std::string error;
    EXPECT_EQ(s.set(c.name, c.value, error), c.accepted) << error;
    EXPECT_EQ(error.empty(), c.accepted) << error;
    EXPECT_EQ(s.get(c.name), c.reads);
  }
  EXPECT_EQ(s.store_address, "http://127.0.0.1:9");
  EXPECT_FALSE(s.test_ads);
  EXPECT_EQ(s.ad_id("MobileAppID"), "y");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tr::test
