/*
 * Runs short automation scripts against a small live scene and checks the counts and messages that
 * come back. The fixture builds the scene around one Counter component, whose described fields and
 * handlers are what the script lines read, press and call. A test hands script text to run(), then
 * looks at passed, failed, errors and the text in out, or at the runtime itself. The tokenizer is
 * also tested on its own, without a scene.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/automation/Harness.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ScriptRunner.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

// Scripts find these members by the strings given in describe(), so renaming one there breaks the
// script texts below. A name that is not described gives an error, as with Counter.zzz.
class Counter final : public ComponentOf<Counter> {
 public:
  static void describe(Describe<Counter>& d) {
    d.name("Counter");
    d.field("count", &Counter::count);
    d.field("ratio", &Counter::ratio);
    d.field("flag", &Counter::flag);
    d.field("label", &Counter::label);
    d.field("panel", &Counter::panel);
    d.field("items", &Counter::items);
    d.field("caption", &Counter::caption);
    d.handler("Add", &Counter::Add);
    d.handler("Bump", &Counter::Bump);
  }
  void Add(std::int32_t n) { count += n; }
  void Bump() { ++count; }

  std::int32_t count = 0;
  float ratio = 0.25F;
  bool flag = true;
  std::string label = "hi";
  Ref<SceneObject> panel;
  std::vector<Ref<SceneObject>> items;
  Ref<Text> caption;
};

// A started game of one scene: a counter with a panel, a caption and two buttons.
class HarnessTest : public ::testing::Test, public TestRuntime, public ScriptRunner {
 protected:
  // TestRuntime has to stay ahead of ScriptRunner in the base list: bases are constructed in that
  // order, and ScriptRunner is handed the runtime and store that TestRuntime holds.
  HarnessTest() : ScriptRunner(runtime, store) {
    runtime.types().add<Counter>();
    runtime.types().add<Button>();
    runtime.types().add<Text>();
    Scene& scene = *runtime.active_scene();
    SceneObject& holder = scene.create_object("Holder");
    counter = &holder.add_component<Counter>();
    SceneObject& panel = scene.create_object("Panel");
    panel.set_active(false);
    counter->panel = &panel;
    // The inactive panel is at index 0 and the active holder at index 1, so "expect active
    // Counter.items[1]" passes only if the index is honoured.
    counter->items = {&panel, &holder};
    counter->caption = &scene.create_object("Caption").add_component<Text>();
    counter->caption->text = "Go";
    // Button0 carries the argument 1 and Button1 carries 10 for the same handler, so the argument
    // tells them apart. Two buttons also make the bare path Button.pressable ambiguous, which a
    // malformed-line case relies on.
    for (int i = 0; i < 2; ++i) {
      SceneObject& b = scene.create_object("Button" + std::to_string(i));
      auto& button = b.add_component<Button>();
      button.on_click.push_back(ButtonBinding{&holder, "Counter.Add", i == 0 ? 1 : 10});
    }
  }

  Counter* counter;
};

// A script line and the words the tokenizer splits it into.
struct TokenizeCase {
  const char* line;
  std::vector<std::string> words;
};
[[maybe_unused]] inline void PrintTo(const TokenizeCase& c, std::ostream* out) { *out << c.line; }

class HarnessTokenizerTest : public ::testing::TestWithParam<TokenizeCase> {};

TEST_P(HarnessTokenizerTest, splitsWordsQuotesAndComments) {
  const TokenizeCase& c = GetParam();
  auto tokens = tokenize_script_line(c.line);
  // The result has to be checked before the loop dereferences it; ASSERT leaves the test here,
  // where EXPECT would go on.
  ASSERT_TRUE(tokens);
  std::vector<std::string> words;
  for (const auto& t : *tokens) {
    words.push_back(t.text);
  }
  EXPECT_EQ(words, c.words);
}

// Each case is named after its line ("wait2TwoSeconds").
INSTANTIATE_TEST_SUITE_P(
    Lines, HarnessTokenizerTest,
    ::testing::Values(TokenizeCase{"expect text A.b \"Hello world\"", {"expect", "text", "A.b", "Hello world"}},
                      TokenizeCase{"  wait 2  # two seconds", {"wait", "2"}},
                      TokenizeCase{"pref set K \"a # not a comment\"", {"pref", "set", "K", "a # not a comment"}},
                      TokenizeCase{"expect log \"say \\\"hi\\\"\"", {"expect", "log", "say \"hi\""}},
                      TokenizeCase{"# only a comment", {}}),
    [](const ::testing::TestParamInfo<TokenizeCase>& info) { return case_name(info.param.line); });

TEST(HarnessTokenizerOpenQuoteTest, anUnclosedQuoteIsNoLine) {
  EXPECT_FALSE(tokenize_script_line("expect text A.b \"open"));
}

TEST_F(HarnessTest, expectationsPassAndFailWithLineNumbers) {
  const bool ok =
      run("expect value Counter.count 0\n"
          "expect value Counter.ratio 0.25\n"
          "expect value Counter.flag true\n"
          "expect value Counter.label \"hi\"\n"
          "expect inactive Counter.panel\n"
          "expect active Counter.items[1]\n"
          "expect text Counter.caption \"Go\"\n"
          "expect value Counter.count 3\n"
          "expect active Counter.panel\n");
  EXPECT_FALSE(ok);
  EXPECT_EQ(passed, 7);
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(errors, 0);
  EXPECT_NE(out.str().find("FAIL line 8: Counter.count: expected 3, found 0"), std::string::npos);
  EXPECT_NE(out.str().find("FAIL line 9:"), std::string::npos);
  EXPECT_NE(out.str().find("7 passed, 2 failed\n"), std::string::npos);
}

TEST_F(HarnessTest, pressTapsTheFirstButtonBoundToTheHandlerAndArgument) {
  EXPECT_TRUE(run("press Counter.Add 10\npress Counter.Add 1\nexpect value Counter.count 11\n"));
  // Button1 can still be pressed but carries 10, so with Button0 disabled nothing matches the
  // argument 1, and the press is an error instead of falling back to the other button.
  counter->object().scene()->find("Button0")->get_component<Button>()->pressable = false;
  EXPECT_FALSE(run("press Counter.Add 1\n"));
  EXPECT_NE(out.str().find("ERROR line 1: no active, pressable button is bound to Counter.Add 1"), std::string::npos);
}

TEST_F(HarnessTest, callReachesOperationsWithAndWithoutArguments) {
  EXPECT_TRUE(run("call Counter.Bump\ncall Counter@Holder.Add 5\nexpect value Counter.count 6\n"));
}

// A malformed line and what its error says; a good expectation follows it.
struct MalformedCase {
  const char* line;
  const char* message;
};
[[maybe_unused]] inline void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.line; }

// HarnessTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class HarnessMalformedLineTest : public HarnessTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(HarnessMalformedLineTest, malformedLinesAreErrorsAndTheScriptGoesOn) {
  const MalformedCase& c = GetParam();
  out.str("");
  // The appended line passes only if the bad line left count at 0 and did not end the script.
  EXPECT_FALSE(run(std::string(c.line) + "\nexpect value Counter.count 0\n"));
  EXPECT_NE(out.str().find("ERROR line 1: "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(c.message), std::string::npos) << out.str();
  EXPECT_EQ(passed, 1);  // the next line still ran
}

// Each case is named after its line ("wait soon" is "waitSoon").
INSTANTIATE_TEST_SUITE_P(
    Lines, HarnessMalformedLineTest,
    ::testing::Values(MalformedCase{"jump 3", "unknown command jump"},
                      MalformedCase{"expect value Nope.count 1", "unknown component type Nope"},
                      MalformedCase{"expect value Counter.zzz 1", "Counter has no field zzz"},
                      MalformedCase{"expect value Button.pressable true", "Button: 2 live components match"},
                      MalformedCase{"expect value Counter@Nobody.count 0", "Counter@Nobody: no live components match"},
                      MalformedCase{"expect active Counter.items[5]",
                                    "Counter.items[5]: index 5 out of range (2 entries)"},
                      MalformedCase{"wait soon", "wait takes a number of seconds"},
                      MalformedCase{"expect text Counter.caption \"unterminated", "unterminated string"},
                      MalformedCase{"pref set K 99999999999", "32-bit integer"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return case_name(info.param.line); });

TEST_F(HarnessTest, waitAdvancesUnscaledTimeEvenWhenTimeStandsStill) {
  EXPECT_TRUE(run("timescale 0\nwait 1.5\nexpect timescale 0\n"));
  // Unscaled time adds up over the frames, hence the small tolerance. 1.5 seconds in 90 frames is
  // 1/60 second a frame, and the exact count breaks if the fixture starts to run frames of its
  // own.
  EXPECT_NEAR(runtime.time().unscaled_time, 1.5, 1e-9);
  EXPECT_EQ(runtime.time().frame_count, 90U);
}

TEST_F(HarnessTest, prefsRoundTripIntegersAndStrings) {
  // Setting a preference is not counted, so the four expect lines alone make up the 4. A key that
  // was never set matches both 0 and the empty string, depending on the type the script asks for.
  EXPECT_TRUE(
      run("pref set Color \"Green\"\npref set TotalCash -5\npref expect Color \"Green\"\n"
          "pref expect TotalCash -5\npref expect Missing 0\npref expect Missing \"\"\n"));
  EXPECT_EQ(passed, 4);
}

}  // namespace
}  // namespace tr::test
