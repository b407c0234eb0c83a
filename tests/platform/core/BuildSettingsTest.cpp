/*
 * Checks how settings are read from a JSON file over built-in defaults, changed by name, and
 * turned into store addresses with encoded query values. The file tests write their text to a
 * scratch folder, load it into a new BuildSettings and remove the folder again. A load fails when
 * the file is missing or is not JSON; a value of the wrong type does not fail it and leaves that
 * setting at its default.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/BuildSettings.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ScratchPath.h"

namespace tr::test {
namespace {

// A raw query value and its URL-encoded form.
struct EncodeCase {
  const char* name;
  const char* raw;
  const char* encoded;
};
TR_PRINT_CASE_BY_NAME(EncodeCase)

class BuildSettingsEncodeTest : public ::testing::TestWithParam<EncodeCase> {};

// Encoding works on bytes: letters and dots pass through, while the other bytes in these cases
// become a percent sign with two upper-case hex digits. A space is %20, not a plus, and the
// two-byte letter C3 A9 gives %C3%A9.
TEST_P(BuildSettingsEncodeTest, queryValuesAreUrlEncoded) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(url_encode(c.raw), c.encoded);
}

INSTANTIATE_TEST_SUITE_P(Values, BuildSettingsEncodeTest,
                         ::testing::Values(EncodeCase{"a package name", "com.trashroute.game", "com.trashroute.game"},
                                           EncodeCase{"space ampersand equals", "a b&c=d", "a%20b%26c%3Dd"},
                                           EncodeCase{"a team name", "Trash Route Team", "Trash%20Route%20Team"},
                                           EncodeCase{"query and fragment signs", "x?id=1#frag", "x%3Fid%3D1%23frag"},
                                           EncodeCase{"a two byte letter", "\xC3\xA9", "%C3%A9"}),
                         CaseNamer{});

TEST(BuildSettingsTest, storeAddressesEncodeTheirQueryValues) {
  BuildSettings s;
  s.store_address = "https://store.example";
  s.developer_name = "A&B";
  // The ampersand inside the id must become %26, or it would begin a second query parameter and
  // cut the id down to com.x.
  EXPECT_EQ(s.app_details_address("com.x&y"), "https://store.example/store/apps/details?id=com.x%26y");
  EXPECT_EQ(s.developer_page_address(), "https://store.example/store/apps/developer?id=A%26B");
}

// A settings file's text (none: no file) and what loading it gives.
struct FileCase {
  const char* name;
  const char* text;
  bool loads;
  const char* application_id;
};
TR_PRINT_CASE_BY_NAME(FileCase)

class BuildSettingsFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(BuildSettingsFileTest, badFilesKeepTheDefaults) {
  const FileCase& c = GetParam();
  const auto dir = scratch_path_for_this_test("build-settings-test");
  std::filesystem::create_directories(dir);
  const auto file = dir / (std::string(c.name) + ".json");
  // A file left from an earlier run would make the missing case load, so it goes before the text
  // is written.
  std::filesystem::remove(file);
  if (c.text != nullptr) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before load() opens it.
    std::ofstream(file) << c.text;
  }
  BuildSettings s;
  EXPECT_EQ(s.load(file), c.loads);
  EXPECT_EQ(s.application_id, c.application_id);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BuildSettingsFileTest,
    ::testing::Values(FileCase{"good", R"({"application_id":"com.other","ads":{"MobileAppID":"x"}})", true,
                               "com.other"},
                      FileCase{"malformed", "{ nope", false, "com.trashroute.game"},
                      FileCase{"wrong type", R"({"application_id": 5})", true, "com.trashroute.game"},
                      FileCase{"missing", nullptr, false, "com.trashroute.game"}),
    CaseNamer{});

// A settings file's text and whether analytics is on after loading it.
struct AnalyticsCase {
  const char* name;
  const char* text;
  bool analytics;
};
TR_PRINT_CASE_BY_NAME(AnalyticsCase)

class BuildSettingsAnalyticsTest : public ::testing::TestWithParam<AnalyticsCase> {};

TEST_P(BuildSettingsAnalyticsTest, analyticsIsOnUnlessTheFileSwitchesItOff) {
  const AnalyticsCase& c = GetParam();
  const auto dir = scratch_path_for_this_test("build-settings-analytics");
  std::filesystem::create_directories(dir);
  const auto file = dir / "build.json";
  std::ofstream(file) << c.text;
  BuildSettings s;
  // Every case here is valid JSON, so loading succeeds even where the flag has the wrong type.
  EXPECT_TRUE(s.load(file));
  EXPECT_EQ(s.analytics, c.analytics);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Files, BuildSettingsAnalyticsTest,
                         ::testing::Values(AnalyticsCase{"not named", R"({})", true},
                                           AnalyticsCase{"switched off", R"({"analytics": false})", false},
                                           // wrong type: the default stays
                                           AnalyticsCase{"not a flag", R"({"analytics": "no"})", true}),
                         CaseNamer{});

// Overrides reach every setting the file or the defaults name, typed or by name, and
// nothing else: a misspelt name must not pass silently as a new setting.
TEST(BuildSettingsTest, overridesReplaceNamedSettingsAndRefuseUnknownOnes) {
  const auto dir = scratch_path("build-settings-override-test");
  std::filesystem::create_directories(dir);
  const auto file = dir / "build.json";
  std::ofstream(file) << R"({"ads":{"MobileAppID":"x"},"scene_settings":{"CrossPromoAddress":"https://a.invalid/p"}})";
  BuildSettings s;
  ASSERT_TRUE(s.load(file));
  // get() takes the bare name; the section the setting stands in within the file is not given.
  EXPECT_EQ(s.get("CrossPromoAddress"), "https://a.invalid/p");
  // The rows run in order on one BuildSettings, so each builds on those before it: test_ads is set
  // to false, then the refused value "no" leaves it reading false. An unknown name still reads as
  // an empty string after its refusal.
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
    // The error text is filled exactly when the value is refused.
    EXPECT_EQ(error.empty(), c.accepted) << error;
    EXPECT_EQ(s.get(c.name), c.reads);
  }
  // The typed members must have changed as well, not just what get() returns for the name.
  EXPECT_EQ(s.store_address, "http://127.0.0.1:9");
  EXPECT_FALSE(s.test_ads);
  EXPECT_EQ(s.ad_id("MobileAppID"), "y");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tr::test
