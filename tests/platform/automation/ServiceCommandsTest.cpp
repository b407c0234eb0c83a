/*
 * Runs short harness scripts against a started game and compares how many of their lines passed,
 * failed or were in error with the expected counts. The fixture fills a scratch data folder and
 * adds the services to the runtime; run() puts a new harness over that same runtime, and said()
 * searches the text the latest script left. Game time, ads, requests and the test's clock carry
 * over from one run() to the next inside a test, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "platform/ads/HouseAds.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/automation/Harness.h"
#include "platform/automation/ServiceCommands.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ScratchPath.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

// A web service stand-in: `in_flight` requests, each finishing after `frames_left`
// more frames (never, when negative).
class FakeWeb final : public System {
 public:
  void begin_frame(Runtime& /*runtime*/) override {
    // The countdown moves only while it is positive, so a negative frames_left leaves the requests
    // open for good. When it reaches zero the whole batch ends together: 2 requests with 30 frames
    // left both end in the 30th call.
    if (in_flight > 0 && frames_left > 0 && --frames_left == 0) {
      in_flight = 0;
    }
  }
  [[nodiscard]] int requests_in_flight() const override { return in_flight; }
  int in_flight = 0;
  int frames_left = -1;
};

// A started game with the ads, analytics and fake web services and a data folder
// holding a note and a save; the real clock is one the test moves.
class ServiceCommandsTest : public ::testing::Test, public TestRuntime {
 public:
  struct Outcome {
    int passed;
    int failed;
    int errors;
    friend bool operator==(const Outcome&, const Outcome&) = default;
  };

 protected:
  // The folder is emptied first so that files left by an interrupted run cannot change a result.
  // The raw pointers kept for the tests rely on the runtime holding the shared ones, since the
  // local owners end with this constructor.
  ServiceCommandsTest() : dir_(scratch_path_for_this_test("service-commands")) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "saves");
    std::ofstream(dir_ / "notes.txt") << "hello world\n";
    std::ofstream(dir_ / "saves" / "slot1.json") << "{}";
    HouseAds::Settings settings;
    settings.load_delay = 0.0;
    auto house_ads = std::make_shared<HouseAds>(settings);
    ads = house_ads.get();
    runtime.add_system(house_ads);
    AnalyticsService::Options options;
    options.data_dir = dir_;
    auto service = std::make_shared<AnalyticsService>(options);
    analytics = service.get();
    runtime.add_system(service);
    auto fake = std::make_shared<FakeWeb>();
    web = fake.get();
    runtime.add_system(fake);
  }
  ~ServiceCommandsTest() override { std::filesystem::remove_all(dir_); }

  // Clears the old output first, so said() sees this script alone. Leaving data_dir out selects
  // the fixture's folder, while an empty path is still a value and reaches the harness as no
  // folder.
  Outcome run(const std::string& script, const std::optional<std::filesystem::path>& data_dir = std::nullopt) {
    HarnessTarget target;
    target.runtime = [this] { return &runtime; };
    target.store = &store;
    target.start = [](const std::string&) { return true; };
    target.data_dir = data_dir.value_or(dir_);
    out.str("");
    Harness harness(target, out);
    // The step is added before the value is returned, so each reading moves the clock; with
    // real_step at 0 it stands still and a real-time limit cannot run out.
    add_service_commands(harness, [this] { return real_seconds += real_step; });
    harness.run(script);
    return {harness.passed(), harness.failed(), harness.errors()};
  }
  [[nodiscard]] bool said(const std::string& text) const { return out.str().find(text) != std::string::npos; }

  std::filesystem::path dir_;
  HouseAds* ads = nullptr;
  AnalyticsService* analytics = nullptr;
  FakeWeb* web = nullptr;
  double real_seconds = 0.0;
  double real_step = 0.0;  // how far the real clock moves at each reading
  std::ostringstream out;
};

// One `expect file` line and what the harness counts for it, with the data folder
// above (a note, a save in a folder).
struct FileCase {
  const char* line;
  ServiceCommandsTest::Outcome outcome;
};
[[maybe_unused]] inline void PrintTo(const FileCase& c, std::ostream* out) { *out << c.line; }

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ServiceCommandsFileTest : public ServiceCommandsTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ServiceCommandsFileTest, expectFileLooksOnlyInsideTheDataFolder) {
  const FileCase& c = GetParam();
  EXPECT_EQ(run(c.line), c.outcome) << out.str();
}

// An error is kept apart from a failure: a missing file fails an exists check, but a path outside
// the folder or a malformed line cannot be judged and is an error.
constexpr ServiceCommandsTest::Outcome kPass{1, 0, 0};
constexpr ServiceCommandsTest::Outcome kFail{0, 1, 0};
constexpr ServiceCommandsTest::Outcome kError{0, 0, 1};

// Each case is named after its line and how it ends ("expectFileNotesTxtExistsPass").
INSTANTIATE_TEST_SUITE_P(
    Lines, ServiceCommandsFileTest,
    ::testing::Values(
        FileCase{R"(expect file "notes.txt" exists)", kPass},
        FileCase{R"(expect file "saves/slot1.json" exists)", kPass},
        FileCase{R"(expect file "missing.txt" absent)", kPass}, FileCase{R"(expect file "notes.txt" absent)", kFail},
        FileCase{R"(expect file "missing.txt" exists)", kFail},
        FileCase{R"(expect file "saves" exists)", kFail},  // a folder is no file
        FileCase{R"(expect file "notes.txt" contains "o wor")", kPass},
        FileCase{R"(expect file "notes.txt" contains "planet")", kFail},
        FileCase{R"(expect file "missing.txt" contains "x")", kFail},
        FileCase{R"(expect file "/etc/hostname" exists)", kError},
        FileCase{R"(expect file "../notes.txt" absent)", kError},
        FileCase{R"(expect file "saves/../../notes.txt" absent)", kError}, FileCase{R"(expect file "" absent)", kError},
        FileCase{R"(expect file "notes.txt" present)", kError}, FileCase{R"(expect file "notes.txt" contains)", kError},
        FileCase{R"(expect file "notes.txt" exists "x")", kError}, FileCase{R"(expect file "notes.txt")", kError}),
    [](const ::testing::TestParamInfo<FileCase>& info) {
      const ServiceCommandsTest::Outcome& o = info.param.outcome;
      const char* ending = o == kPass ? "pass" : o == kFail ? "fail" : o == kError ? "error" : "mixed";
      return case_name(std::string(info.param.line) + " " + ending);
    });

TEST_F(ServiceCommandsTest, expectFileSaysWhyAPathIsRefused) {
  EXPECT_EQ(run(R"(expect file "../notes.txt" absent)"), (Outcome{0, 0, 1}));
  EXPECT_TRUE(said("ERROR line 1: expect file: \"../notes.txt\" climbs out of the data folder")) << out.str();
  EXPECT_EQ(run(R"(expect file "notes.txt" exists)", std::filesystem::path()), (Outcome{0, 0, 1}));
  EXPECT_TRUE(said("the harness has no data folder")) << out.str();
}

TEST_F(ServiceCommandsTest, expectEventReadsWhatTheAnalyticsServiceSent) {
  analytics->send("LevelStart");
  EXPECT_EQ(run(R"(expect event "LevelStart")"), (Outcome{1, 0, 0}));
  // The first line fails because only LevelStart was sent; the second lacks its event name and is
  // an error, hence one of each.
  EXPECT_EQ(run("expect event \"LevelEnd\"\nexpect event"), (Outcome{0, 1, 1}));
  EXPECT_TRUE(said("FAIL line 1: expected event \"LevelEnd\" sent, found \"LevelStart\"")) << out.str();
  // The file is the service's own business, but it is there for scenarios to read.
  analytics->flush();
  // The raw string keeps the backslashes for the script reader, which has to turn them into plain
  // quotes before the text can match the JSON in the file.
  EXPECT_EQ(run(R"(expect file "analytics.jsonl" contains "\"name\":\"LevelStart\"")"), (Outcome{1, 0, 0}))
      << out.str();

  TestRuntime bare;
  HarnessTarget target;
  target.runtime = [&bare] { return &bare.runtime; };
  target.store = &bare.store;
  Harness harness(target, out);
  harness.run("expect event \"LevelStart\"\nads dismiss");
  EXPECT_EQ(harness.errors(), 2);
  EXPECT_TRUE(said("the game runs no analytics service"));
}

TEST_F(ServiceCommandsTest, adsDismissClosesTheShowingAdAsThePlayerWould) {
  const double before = runtime.time().unscaled_time;
  EXPECT_EQ(run("ads dismiss"), (Outcome{0, 0, 0})) << "nothing showing: nothing to do";
  EXPECT_EQ(runtime.time().unscaled_time, before) << "and no frame run";
  EXPECT_EQ(run("ads dismiss now"), (Outcome{0, 0, 1}));

  // An interstitial closes at once; its closed notification has been delivered.
  bool closed = false;
  const HouseAds::AdId interstitial =
      ads->mobile().request_interstitial("unit", {.closed = [&](HouseAds::AdId) { closed = true; }});
  frames(1);
  ASSERT_TRUE(ads->mobile().show_interstitial(interstitial));
  // The dismiss line counts nowhere, so the single pass is the ad check. The script runs no frames
  // between the two lines, so dismiss itself must finish the closing.
  EXPECT_EQ(run("ads dismiss\nexpect ad none"), (Outcome{1, 0, 0})) << out.str();
  EXPECT_TRUE(closed);

  // A video waits out its skip delay, then is skipped.
  ads->video().initialize("1234", false);
  frames(1);
  std::optional<HouseAds::VideoResult> result;
  ASSERT_TRUE(ads->video().show([&](const std::string&, HouseAds::VideoResult r) { result = r; }));
  const double shown_at = runtime.time().unscaled_time;
  EXPECT_EQ(run("ads dismiss\nexpect ad none"), (Outcome{1, 0, 0})) << out.str();
  EXPECT_EQ(result, HouseAds::VideoResult::Skipped);
  // The small tolerance absorbs rounding in the summed frame times; the upper bound allows about
  // six frames at 60 a second past the skip delay.
  EXPECT_GE(runtime.time().unscaled_time - shown_at, ads->settings().video_skip_after - 1e-6);
  EXPECT_LT(runtime.time().unscaled_time - shown_at, ads->settings().video_skip_after + 0.1);
}

TEST_F(ServiceCommandsTest, settleWaitsForASecondWithoutWebRequests) {
  EXPECT_EQ(run("settle 5"), (Outcome{0, 0, 0}));
  EXPECT_EQ(runtime.time().frame_count, 60U) << "nothing in flight: one quiet second";

  web->in_flight = 2;
  web->frames_left = 30;
  real_step = 0.01;
  EXPECT_EQ(run("settle 5"), (Outcome{0, 0, 0})) << out.str();
  EXPECT_EQ(web->in_flight, 0);
  // The first 60 frames are from the earlier settle; then 30 pass until the requests end, and the
  // quiet second is counted from there, giving 150.
  EXPECT_EQ(runtime.time().frame_count, 60U + 30U + 60U);

  web->in_flight = 1;
  web->frames_left = -1;
  // The request now stays open, so only the real clock can end the wait: at 0.25 s a reading, 2 s
  // are used up after eight steps.
  real_step = 0.25;
  EXPECT_EQ(run("settle 2"), (Outcome{0, 0, 1}));
  EXPECT_TRUE(said("ERROR line 1: settle: 1 web request is still in flight after 2 s of real time")) << out.str();

  for (const char* bad : {"settle", "settle soon", "settle 0", "settle -1"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(run(bad), (Outcome{0, 0, 1}));
  }
}

}  // namespace
}  // namespace tr::test
