/*
 * Checks that an input recording survives the trip to text and back, and that broken text is
 * refused with a useful message. The round trip formats one recording full of awkward values,
 * parses the text, then formats the result again, comparing both the data and the text. The
 * refusals come from a table of malformed texts, each paired with the start of the error it must
 * give. Parsing reports failure through an empty result plus an error string, so both are checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/InputRecording.h"
#include "tests/support/NamedCases.h"

namespace tr {
namespace {

using K = InputEvent::Kind;

InputRecording every_kind() {
  InputRecording r;
  r.scene = "Gameplay";
  // Above 2147483647, so a seed that passed through a signed 32-bit number on the way would come
  // back changed.
  r.seed = 4000000000U;
  r.settings = {{"CrossPromoAddress", "http://127.0.0.1:1/x?a=\"b\""}, {"test_ads", "false"}};
  // The integer is written with an explicit type because the entry's type must come back too; the
  // strings carry quotes, a backslash and spaces to exercise the escaping.
  r.profile = {StoreEntry{"TotalCash", std::int32_t{-5}}, StoreEntry{"Name with \"quotes\" \\ and space", "a \"b\""},
               StoreEntry{"Empty", ""}};
  r.events = {
      {0, InputEvent{.at = Vec2(1920.0F, 1080.0F), .kind = K::ScreenSize}},
      {0, InputEvent{.pointer = 0, .at = Vec2(640.0F, 360.0F), .kind = K::PointerDown}},
      {1, InputEvent{.pointer = 3, .at = Vec2(0.1F, 719.99F), .kind = K::PointerMove}},
      {2, InputEvent{.pointer = 1, .at = Vec2(1.0F / 3.0F, 2.0F), .kind = K::PointerUp}},
      {2, InputEvent{.value = -1.5F, .kind = K::Scroll}},
      {3, InputEvent{.key = Key::Tab, .shift = true, .repeat = true, .kind = K::KeyDown}},
      {3, InputEvent{.key = Key::Space, .kind = K::KeyUp}},
      {4, InputEvent{.value = -0.123456789F, .pad_axis = GamepadAxis::TriggerRight, .kind = K::PadAxis}},
      {4, InputEvent{.button = GamepadButton::DpadLeft, .kind = K::PadDown}},
      {5, InputEvent{.button = GamepadButton::Start, .kind = K::PadUp}},
      {5, InputEvent{.kind = K::PadLost}},
      {6, InputEvent{.value = 1e-7F, .kind = K::Tilt}},
      {7, InputEvent{.pause = false, .kind = K::FocusLost}},
      {7, InputEvent{.pause = true, .kind = K::FocusLost}},
      {8, InputEvent{.value = 0.3F, .name = "Mouse X", .kind = K::Axis}},
  };
  // One past the last event's frame, 8; an end before that frame would be refused on reading.
  r.end_frame = 9;
  return r;
}

TEST(InputRecordingTest, everyEventKindReadsBackBitForBit) {
  const InputRecording written = every_kind();
  const std::string text = format_recording(written);
  std::string error;
  const auto read = parse_recording(text, error);
  // Stops here on failure, because the lines below dereference the result.
  ASSERT_TRUE(read) << error << "\n" << text;
  EXPECT_EQ(*read, written) << text;
  EXPECT_EQ(format_recording(*read), text);
}

// A recording's text that does not parse, and the start of the error it gives.
struct BadFile {
  const char* name;
  std::string text;
  std::string error;
};
TR_PRINT_CASE_BY_NAME(BadFile)

std::vector<BadFile> bad_files() {
  const std::string head = "trashroute-recording 1\nscene \"Gameplay\"\nseed 7\n";
  return {
      {"empty", "", "empty file: not a recording"},
      {"another file", "hello\n", "line 1: not a recording"},
      {"newer version", "trashroute-recording 2\n", "line 1: recording version 2 is not 1"},
      {"no seed", "trashroute-recording 1\nscene Gameplay\nend 3\n", "the header lacks its seed line"},
      {"cut short", head + "3 key-down Up\n", "the recording has no end line"},
      {"unknown event", head + "3 jump\nend 4\n", "line 4: unknown event jump"},
      {"unknown key", head + "3 key-down Hyper\nend 4\n", "line 4: unknown key Hyper"},
      {"bad number", head + "3 pointer-down 0 12x 5\nend 4\n", "line 4: pointer-down takes a pointer"},
      {"frames go back", head + "3 key-down Up\n2 key-up Up\nend 4\n", "line 5: frame 2 comes after frame 3"},
      {"event after end", head + "3 key-down Up\nend 2\n", "line 5: end comes before the last event's frame"},
      {"unterminated", head + "profile string \"A\" \"b\nend 4\n", "line 4: unterminated string"},
      {"text after end", head + "end 4\n5 key-up Up\n", "line 5: text after end"},
      {"bad seed", "trashroute-recording 1\nseed -1\n", "line 2: seed takes a whole number"},
  };
}

class InputRecordingBadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(InputRecordingBadFileTest, malformedFilesSayWhatAndWhere) {
  const BadFile& c = GetParam();
  std::string error;
  const auto read = parse_recording(c.text, error);
  EXPECT_FALSE(read);
  // Compares only as many characters as the case gives, so an expected text may stop before the
  // details of the message.
  EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Files, InputRecordingBadFileTest, ::testing::ValuesIn(bad_files()), test::CaseNamer{});

}  // namespace
}  // namespace tr
