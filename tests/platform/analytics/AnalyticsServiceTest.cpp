/*
 * Checks that analytics events are appended to a file as one JSON object per line, and that the
 * in-memory list of sent names agrees. Each test gets its own folder and a fixed clock, so
 * timestamps can be compared exactly. Services often live in an inner scope: leaving it destroys
 * them, and the files are read afterwards as a later run would find them. Further tests cover
 * rotation by size, the off switch and a folder that does not exist.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/analytics/AnalyticsService.h"
#include "tests/support/ScratchPath.h"

namespace tr::test {
namespace {

// 2026-12-01T09:30:00.250Z.
const std::chrono::system_clock::time_point kNoon =
    std::chrono::system_clock::from_time_t(1796117400) + std::chrono::milliseconds(250);

// A fresh data folder per test, removed afterwards.
class AnalyticsServiceTest : public ::testing::Test {
 protected:
  // Clears the folder before creating it, because an earlier run that stopped midway may have left
  // files that would be appended to.
  AnalyticsServiceTest() : dir_(scratch_path_for_this_test("analytics")) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~AnalyticsServiceTest() override { std::filesystem::remove_all(dir_); }

  [[nodiscard]] AnalyticsService::Options options(std::uintmax_t rotate_bytes = AnalyticsService::kRotateBytes) const {
    AnalyticsService::Options o;
    o.data_dir = dir_;
    o.rotate_bytes = rotate_bytes;
    o.clock = [] { return kNoon; };
    return o;
  }

  // A file that cannot be opened gives an empty list, since the first read fails.
  [[nodiscard]] std::vector<std::string> lines(const std::string& file) const {
    std::ifstream in(dir_ / file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
      out.push_back(line);
    }
    return out;
  }

  std::filesystem::path dir_;
};

TEST_F(AnalyticsServiceTest, eachEventIsOneJsonLineWithItsNameTimeAndSession) {
  const std::vector<std::string> names = {
      "LevelComplete", "say \"hi\"", "two\nlines", "back\\slash", "tab\there", "caf\xC3\xA9", "",
  };
  std::string session;
  {
    AnalyticsService analytics(options());
    // Saved here because the service is gone by the time the file is checked.
    session = analytics.session();
    for (const std::string& name : names) {
      analytics.send(name);
    }
    EXPECT_EQ(analytics.sent(), names);
    EXPECT_TRUE(analytics.was_sent("two\nlines"));
    // Only a whole name matches, so the first part of a sent name does not count.
    EXPECT_FALSE(analytics.was_sent("two"));
    analytics.flush();
    // Read while the service is still alive, so the lines are there through flush and not through
    // its destruction.
    EXPECT_EQ(lines("analytics.jsonl").size(), names.size()) << "on disk once flushed";
  }
  const std::vector<std::string> written = lines("analytics.jsonl");
  ASSERT_EQ(written.size(), names.size()) << "one line per event, the raw newline escaped";
  EXPECT_EQ(session.size(), 32U);
  EXPECT_EQ(session.find_first_not_of("0123456789abcdef"), std::string::npos) << session;
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    // With exceptions turned off, a bad line comes back as a discarded value and the failure can
    // print it.
    const auto event = nlohmann::json::parse(written[i], nullptr, false);
    ASSERT_FALSE(event.is_discarded()) << written[i];
    // The fallback "?" matches none of the names, so a missing key fails even for the empty name.
    EXPECT_EQ(event.value("name", "?"), names[i]);
    EXPECT_EQ(event.value("time", "?"), "2026-12-01T09:30:00.250Z");
    EXPECT_EQ(event.value("session", "?"), session);
  }
}

TEST_F(AnalyticsServiceTest, aLaterRunAppendsUnderANewSession) {
  std::string first;
  {
    AnalyticsService analytics(options());
    first = analytics.session();
    analytics.send("A");
  }
  AnalyticsService analytics(options());
  EXPECT_NE(analytics.session(), first);
  EXPECT_TRUE(analytics.sent().empty()) << "the list is this run's";
  analytics.send("B");
  analytics.flush();
  ASSERT_EQ(lines("analytics.jsonl").size(), 2U);
}

TEST_F(AnalyticsServiceTest, theFileRotatesBeforeItPassesTheLimitKeepingOneOldFile) {
  // The session and time alone take 56 characters a line, so 40 events need well over 2000 bytes
  // and the file has to rotate several times.
  constexpr std::uintmax_t kLimit = 400;
  std::vector<std::string> sent;
  {
    AnalyticsService analytics(options(kLimit));
    for (int i = 0; i < 40; ++i) {
      sent.push_back("event" + std::to_string(i));
      analytics.send(sent.back());
    }
  }
  EXPECT_LE(std::filesystem::file_size(dir_ / "analytics.jsonl"), kLimit);
  EXPECT_LE(std::filesystem::file_size(dir_ / "analytics.jsonl.1"), kLimit);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "analytics.jsonl.2"));
  // What is kept is the most recent events, in order, old file first.
  std::vector<std::string> kept = lines("analytics.jsonl.1");
  const std::vector<std::string> current = lines("analytics.jsonl");
  kept.insert(kept.end(), current.begin(), current.end());
  ASSERT_GT(kept.size(), current.size());
  // The files hold only the tail of what was sent: with 10 of 40 events kept, the first would be
  // event 30.
  const std::size_t first = sent.size() - kept.size();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(nlohmann::json::parse(kept[i]).value("name", "?"), sent[first + i]);
  }
}

TEST_F(AnalyticsServiceTest, switchedOffItSendsAndWritesNothing) {
  AnalyticsService::Options o = options();
  o.enabled = false;
  {
    AnalyticsService analytics(o);
    analytics.send("LevelComplete");
    analytics.flush();
    EXPECT_TRUE(analytics.sent().empty());
    EXPECT_FALSE(analytics.was_sent("LevelComplete"));
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "analytics.jsonl"));
}

TEST_F(AnalyticsServiceTest, anUnwritableFolderLosesEventsWithoutStoppingTheGame) {
  AnalyticsService::Options o = options();
  // Two levels are missing, and the last check shows that the service does not create them.
  o.data_dir = dir_ / "missing" / "deeper";
  AnalyticsService analytics(o);
  analytics.send("A");
  analytics.flush();
  // The list in memory still records the event even though nothing reached the disk.
  EXPECT_TRUE(analytics.was_sent("A"));
  EXPECT_FALSE(std::filesystem::exists(o.data_dir));
}

}  // namespace
}  // namespace tr::test
