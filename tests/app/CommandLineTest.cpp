/*
 * Checks parse_command_line from both sides: command lines it must accept, with the options they
 * give, and ones it must refuse, with the message they earn. Two tables feed two parameterized
 * tests, whose rows are written as plain strings and cut into arguments by split. Single tests at
 * the end cover capture, repeated settings and help, passing their argument lists directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "tests/support/NamedCases.h"

namespace tr {
namespace {

// Cuts at spaces and knows no quoting, so an argument that contains a space cannot be written in a
// table row. The views point into the given text, which must outlive them; the tables use string
// literals, which do. An empty line gives no arguments.
std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < line.size()) {
    // After the last space find returns npos, and min turns that into the end of the line. Without
    // it, end + 1 would wrap round to 0 and the loop would start over.
    const std::size_t end = std::min(line.find(' ', start), line.size());
    // Two spaces in a row, or one at the start, make an empty piece, which is dropped.
    if (end > start) {
      out.push_back(line.substr(start, end - start));
    }
    start = end + 1;
  }
  return out;
}

// One accepted command line and the nine option values it must give. Each row spells out the
// defaults too, so an option that disturbs another one's value is caught.
struct Accepted {
  const char* name;
  const char* args;
  CommandLine::Mode mode;
  int width;
  int height;
  bool fullscreen;
  const char* scene;
  const char* screenshot;
  double after;
  double bench;
  int quality;
};
TR_PRINT_CASE_BY_NAME(Accepted)

using M = CommandLine::Mode;
// Options a row does not give must keep their defaults: 1280 by 720, not fullscreen, no scene or
// screenshot, a delay of 2.0, a bench of 0.0 and quality -1. The mode depends on combinations:
// --script alone gives Script, but with --screenshot it gives Window, and --record leaves the mode
// to the other options.
const Accepted kAccepted[] = {
    {"nothing opens the window", "", M::Window, 1280, 720, false, "", "", 2.0, 0.0, -1},
    {"headless", "--headless", M::Headless, 1280, 720, false, "", "", 2.0, 0.0, -1},
    {"a script runs headless", "--script a.scenario --data-dir /tmp/x", M::Script, 1280, 720, false, "", "", 2.0, 0.0,
     -1},
    {"size and fullscreen", "--size 1920x1080 --fullscreen", M::Window, 1920, 1080, true, "", "", 2.0, 0.0, -1},
    {"the last of windowed and fullscreen wins", "--fullscreen --windowed", M::Window, 1280, 720, false, "", "", 2.0,
     0.0, -1},
    {"scene", "--scene Gameplay", M::Window, 1280, 720, false, "Gameplay", "", 2.0, 0.0, -1},
    {"screenshot with its delay", "--screenshot out.png --after 3.5", M::Window, 1280, 720, false, "", "out.png", 3.5,
     0.0, -1},
    {"screenshot without a delay", "--screenshot out.png", M::Window, 1280, 720, false, "", "out.png", 2.0, 0.0, -1},
    {"bench at a quality", "--bench 60 --quality 2", M::Window, 1280, 720, false, "", "", 2.0, 60.0, 2},
    {"recording the window", "--record run.rec --scene Gameplay", M::Window, 1280, 720, false, "Gameplay", "", 2.0, 0.0,
     -1},
    {"recording a script", "--headless --record run.rec --script a.scenario", M::Script, 1280, 720, false, "", "", 2.0,
     0.0, -1},
    {"replay", "--headless --replay run.rec", M::Replay, 1280, 720, false, "", "", 2.0, 0.0, -1},
    {"a scenario pictured in the window", "--script a.scenario --screenshot end.png", M::Window, 1280, 720, false, "",
     "end.png", 2.0, 0.0, -1},
};

// An empty fixture that only fixes the parameter type; the refused cases need their own because
// their rows have another type.
class CommandLineAcceptedTest : public ::testing::TestWithParam<Accepted> {};

TEST_P(CommandLineAcceptedTest, readsWhatEachModeNeeds) {
  const Accepted& c = GetParam();
  const auto args = split(c.args);
  const CommandLineResult r = parse_command_line(args);
  // Must be an ASSERT: it ends the test before the empty optional is dereferenced below, and
  // prints the parser's message as the reason.
  ASSERT_TRUE(r.options.has_value()) << r.message;
  const CommandLine& o = *r.options;
  EXPECT_EQ(o.mode, c.mode);
  EXPECT_EQ(o.width, c.width);
  EXPECT_EQ(o.height, c.height);
  EXPECT_EQ(o.fullscreen, c.fullscreen);
  EXPECT_EQ(o.scene, c.scene);
  EXPECT_EQ(o.screenshot, c.screenshot);
  EXPECT_DOUBLE_EQ(o.after, c.after);
  EXPECT_DOUBLE_EQ(o.bench, c.bench);
  EXPECT_EQ(o.quality, c.quality);
}

// Each table row becomes a test of its own, so a new case needs only a new row.
INSTANTIATE_TEST_SUITE_P(CommandLines, CommandLineAcceptedTest, ::testing::ValuesIn(kAccepted), test::CaseNamer{});

// One command line that must be refused, with a piece of the message that tells this refusal from
// the others.
struct Refused {
  const char* name;
  const char* args;
  const char* says;  // part of the message
};
TR_PRINT_CASE_BY_NAME(Refused)

const Refused kRefused[] = {
    {"unknown option", "--fly", "unknown option --fly"},
    {"unknown option after good ones", "--windowed --size 800x600 -x", "unknown option -x"},
    {"missing value", "--scene", "--scene needs"},
    {"value missing at the end", "--data-dir", "--data-dir needs a folder"},
    {"size without x", "--size 1280", "--size takes WxH"},
    {"size with junk", "--size 12a0x720", "--size takes WxH"},
    {"size too small", "--size 10x10", "--size takes WxH"},
    {"negative delay", "--screenshot a.png --after -1", "--after takes"},
    {"delay that is not a number", "--screenshot a.png --after soon", "--after takes"},
    {"delay without a screenshot", "--after 2", "--after goes with --screenshot"},
    {"quality out of range", "--quality 6", "--quality takes a level from 0 to 5"},
    {"bench of zero seconds", "--bench 0", "--bench takes"},
    {"headless screenshot", "--headless --screenshot a.png", "--headless has no window"},
    {"script with a bench", "--script a --bench 5", "--script runs headless"},
    {"headless scenario with a picture", "--headless --script a --screenshot a.png", "--script runs headless"},
    {"pictured scenario at a set time", "--script a --screenshot a.png --after 3", "pictures the scenario's end"},
    {"pictured scenario in a scene of its own", "--script a --screenshot a.png --scene Gameplay",
     "pictures the scenario's end"},
    {"screenshot and bench", "--screenshot a.png --bench 5", "cannot go together"},
    {"bad log level", "--log-level loud", "unknown log level loud"},
    {"setting without a value sign", "--setting CrossPromoAddress", "--setting takes NAME=VALUE"},
    {"setting without a name", "--setting =x", "--setting takes NAME=VALUE"},
    {"replay without a file", "--headless --replay", "--replay needs a file"},
    {"replay elsewhere than its start", "--replay run.rec --scene Gameplay", "--replay takes its start"},
    {"replay with settings of its own", "--replay run.rec --setting a=b", "--replay takes its start"},
    {"recording a bench", "--record run.rec --bench 5", "--record keeps input only"},
    {"recording the headless demo", "--headless --record run.rec", "--record without a window goes with --script"},
    {"capture without a folder", "--capture", "--capture needs a folder"},
    {"every k-th frame without a capture", "--capture-every 2", "--capture-every goes with --capture"},
    {"capturing every zeroth frame", "--capture /tmp/c --capture-every 0", "--capture-every takes"},
    {"headless capture", "--headless --capture /tmp/c", "--capture drives the benchmark route in the window"},
    {"capture and a screenshot", "--capture /tmp/c --screenshot a.png", "--capture drives"},
    {"capture of a recording", "--capture /tmp/c --record run.rec", "--capture drives"},
};

class CommandLineRefusedTest : public ::testing::TestWithParam<Refused> {};

// A refusal has four parts: no options, status 2, a message flagged as an error, and a text that
// holds both the reason and the usage.
TEST_P(CommandLineRefusedTest, refusesWithTheUsageAndStatusTwo) {
  const Refused& c = GetParam();
  const auto args = split(c.args);
  const CommandLineResult r = parse_command_line(args);
  EXPECT_FALSE(r.options.has_value());
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.message_is_error);
  // The reason may stand anywhere in the message, so a row needs only its telling part: "--after
  // takes" serves both the negative delay and the one that is not a number.
  EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("usage: trashroute"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, CommandLineRefusedTest, ::testing::ValuesIn(kRefused), test::CaseNamer{});

// Covers the capture options, which the accepted table has no columns for. The first list sets
// folder, stride, length and quality together; the second gives only the folder and shows the
// defaults.
TEST(CommandLineTest, captureTakesItsFolderLengthAndStride) {
  const std::vector<std::string_view> args{"--capture",       "/tmp/frames", "--bench",   "4",
                                           "--capture-every", "3",           "--quality", "2"};
  const CommandLineResult r = parse_command_line(args);
  ASSERT_TRUE(r.options.has_value()) << r.message;
  EXPECT_EQ(r.options->mode, CommandLine::Mode::Window);
  EXPECT_EQ(r.options->capture, "/tmp/frames");
  EXPECT_EQ(r.options->capture_every, 3);
  EXPECT_DOUBLE_EQ(r.options->bench, 4.0);
  EXPECT_EQ(r.options->quality, 2);
  const std::vector<std::string_view> alone{"--capture", "/tmp/frames"};
  const CommandLineResult plain = parse_command_line(alone);
  ASSERT_TRUE(plain.options.has_value()) << plain.message;
  // With no --capture-every the stride is 1, and the bench length stays 0.0 because --capture does
  // not set one itself.
  EXPECT_EQ(plain.options->capture_every, 1);
  EXPECT_DOUBLE_EQ(plain.options->bench, 0.0);
}

// Settings are split at the first equals sign only, so the "a=b" at the end of the first value
// survives whole. An empty value is accepted, whereas the refused table shows that an empty name
// is not.
TEST(CommandLineTest, settingsKeepTheirOrderAndEverythingAfterTheFirstEqualsSign) {
  const std::vector<std::string_view> args{"--setting", "CrossPromoAddress=http://127.0.0.1:8080/p?a=b",
                                           "--setting", "test_ads=false",
                                           "--setting", "CrossPromoAddress="};
  const CommandLineResult r = parse_command_line(args);
  ASSERT_TRUE(r.options.has_value()) << r.message;
  // A list of pairs and not a map, because CrossPromoAddress is given twice and both entries must
  // be kept, in the order they were written.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"CrossPromoAddress", "http://127.0.0.1:8080/p?a=b"}, {"test_ads", "false"}, {"CrossPromoAddress", ""}};
  EXPECT_EQ(r.options->settings, expected);
}

// Help wins over a bad option after it: --fly alone is refused with status 2, but here the result
// is status 0. There are still no options, so a caller must look at the status to tell help from a
// refusal.
TEST(CommandLineTest, helpPrintsTheUsageAndSucceeds) {
  const std::vector<std::string_view> args{"--size", "800x600", "--help", "--fly"};
  const CommandLineResult r = parse_command_line(args);
  EXPECT_FALSE(r.options.has_value());
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.message_is_error);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // usage comes first with no error text ahead of it.
  EXPECT_EQ(r.message.rfind("usage: trashroute", 0), 0U);
}

}  // namespace
}  // namespace tr
