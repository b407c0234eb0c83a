/*
 * Checks the lines that error reports leave in the log and how reports are limited or tied to an
 * early return. The tests read the history of the one global log, which the fixture clears
 * beforehand so that line counts cover a single test. Small functions outside the tests give
 * repeated reports one fixed place in the source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr::test {
namespace {

class ErrorReportTest : public ::testing::Test {
 protected:
  ErrorReportTest() {
    Log::global().set_echo_to_stderr(false);
    // Clearing also lets once reports speak again, so tests that share bad_force() do not depend
    // on their order.
    Log::global().clear_history();
  }
  ~ErrorReportTest() override { Log::global().set_echo_to_stderr(true); }

  // Returns a copy of the history at the time of the call, so a reference into it must not outlive
  // the statement.
  static std::vector<std::string> lines() { return Log::global().history(); }
};

TEST_F(ErrorReportTest, aLineIsTheChannelTheJoinedPartsAndThePlaceThatWroteIt) {
  // The report must stay on the line directly below this one; anything put between them makes the
  // expected line number wrong.
  const int line = __LINE__ + 1;
  report_error("physics", "ignored a step of ", -0.5, " s on layer ", 3U, " of ", std::string("world"), '!');
  ASSERT_EQ(lines().size(), 1U);
  EXPECT_EQ(lines()[0], "error: physics: ignored a step of -0.5 s on layer 3 of world! (ErrorReportTest.cpp:" +
                            std::to_string(line) + ")");
}

struct PartsCase {
  const char* name;
  std::string text;
  std::string expected;
};

// The texts are formatted while this list is built, because the arguments differ in type and could
// not share one field. The byte 40 must not come out as the character with that code, an opening
// bracket.
std::vector<PartsCase> parts_cases() {
  return {
      {"wholeFloat", message(2.0F), "2"},
      {"fraction", message(0.1), "0.1"},
      {"negativeInteger", message(-42), "-42"},
      {"byteIsANumber", message(static_cast<std::uint8_t>(40)), "40"},
      {"largeUnsigned", message(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {"notANumber", message(std::nan("")), "nan"},
      {"infinity", message(-std::numeric_limits<float>::infinity()), "-inf"},
      {"truth", message(true, "/", false), "true/false"},
      {"texts", message(std::string_view("a"), std::string("b"), "c"), "abc"},
      {"nullText", message(static_cast<const char*>(nullptr)), "(null)"},
  };
}

void PrintTo(const PartsCase& c, std::ostream* out) { *out << c.name; }

class ErrorReportPartsTest : public ::testing::TestWithParam<PartsCase> {};

TEST_P(ErrorReportPartsTest, partsAreFormattedTheShortestWayThatReadsBack) {
  EXPECT_EQ(GetParam().text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Parts, ErrorReportPartsTest, ::testing::ValuesIn(parts_cases()),
                         [](const ::testing::TestParamInfo<PartsCase>& info) { return std::string(info.param.name); });

// Holds the one call site that its callers share, so repeats count as the same report.
void bad_force(float x) { report_error_once("physics", "ignored a non-finite force ", x); }

TEST_F(ErrorReportTest, aSubjectNamesWhatTheLineIsAbout) {
  const std::string path = "City/Bay 3";
  report_error({"BoxCollider", path}, "size must be positive");
  ASSERT_EQ(lines().size(), 1U);
  EXPECT_EQ(lines()[0].rfind("error: BoxCollider on City/Bay 3: size must be positive (ErrorReportTest.cpp:", 0), 0U)
      << lines()[0];
}

TEST_F(ErrorReportTest, aOnceReportSaysEachMessageOfItsSiteOnce) {
  for (int step = 0; step < 50; ++step) {
    bad_force(std::nanf(""));
  }
  bad_force(std::numeric_limits<float>::infinity());
  // Fifty NaN calls give one line and infinity gives a second. NaN does not equal itself, so the
  // repeats can be matched only by their text.
  ASSERT_EQ(lines().size(), 2U);
  EXPECT_NE(lines()[0].find("ignored a non-finite force nan"), std::string::npos);
  EXPECT_NE(lines()[1].find("ignored a non-finite force inf"), std::string::npos);
  // Another site with the same words is its own report.
  report_error_once("physics", "ignored a non-finite force ", std::nanf(""));
  EXPECT_EQ(lines().size(), 3U);
}

TEST_F(ErrorReportTest, clearingTheHistoryLetsAOnceReportSpeakAgain) {
  bad_force(1.0F);
  bad_force(1.0F);
  EXPECT_EQ(lines().size(), 1U);
  Log::global().clear_history();
  bad_force(1.0F);
  EXPECT_EQ(lines().size(), 1U);
}

int checked_half(int value) {
  // The return value follows the condition, and the parts of the message come last. 7 leaves
  // remainder 1, so the function reports and returns -1 without reaching the division.
  TR_RETURN_VALUE_IF(value % 2 != 0, -1, "arithmetic", value, " is odd; halving refused");
  return value / 2;
}

void checked_store(int value, int& into) {
  // Returns before the assignment, so a refused value leaves into as it was: 5 stays 5 when -3 is
  // offered.
  TR_RETURN_IF(value < 0, "store", "negative value ", value, " not stored");
  into = value;
}

TEST_F(ErrorReportTest, checkAndReturnFormsReportAndHandBackTheSafeValue) {
  EXPECT_EQ(checked_half(8), 4);
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(checked_half(7), -1);
  ASSERT_EQ(lines().size(), 1U);
  EXPECT_NE(lines()[0].find("error: arithmetic: 7 is odd; halving refused (ErrorReportTest.cpp:"), std::string::npos);

  int stored = 5;
  checked_store(-3, stored);
  EXPECT_EQ(stored, 5);
  checked_store(9, stored);
  EXPECT_EQ(stored, 9);
  ASSERT_EQ(lines().size(), 2U);
  EXPECT_NE(lines()[1].find("error: store: negative value -3 not stored"), std::string::npos);
}

}  // namespace
}  // namespace tr::test
