/*
 * Checks how text paths such as Pager.pages[1].Missions[0]:Button are parsed, resolved in a live
 * scene and then used by script commands. Parsing is tested alone first; the later tests share a
 * scene with a manager, two pages of buttons and a few single objects. Resolution is tested by
 * calling the resolver directly, while expectations, set and call go through run() and are judged
 * by the counts, the text in out or the manager's fields. The static Pager::instance is shared
 * state, which the fixture sets last and clears when it is destroyed.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/audio/AudioSource.h"
#include "platform/automation/Harness.h"
#include "platform/automation/ScenePath.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ScriptRunner.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

// One page of a paged list: the buttons on it and a caption.
struct Page {
  std::vector<Ref<SceneObject>> Missions;
  std::string title = "untitled";
  std::int32_t number = 0;
  // Lets a path step into a record that is no component: Pager.pages[0].title works because title
  // is described here, while an undescribed name gives "record Page has no member nope".
  static void describe_record(DescribeRecord<Page>& d) {
    d.name("Page").field("Missions", &Page::Missions).field("title", &Page::title).field("number", &Page::number);
  }
};

// A manager with a static instance, pages of mission buttons and a two-argument
// operation.
class Pager final : public ComponentOf<Pager> {
 public:
  // A bare "Pager" in a path goes to this component even while a second Pager is live. When it is
  // null, the same path is ambiguous with two of them in the scene.
  static Instance<Pager> instance;
  static void describe(Describe<Pager>& d) {
    d.name("Pager");
    d.field("pages", &Pager::pages);
    d.field("current", &Pager::current);
    d.field("tint", &Pager::tint);
    d.field("helper", &Pager::helper);
    d.handler("Record", &Pager::Record);
    d.handler("Select", &Pager::Select);
  }
  void on_creation() override { instance = this; }
  // Joins both arguments into one string, so a single comparison shows that they arrived in order
  // and with the right types: "Level" and 3 give "Level:3". The result is not a described field
  // and is read from C++ only.
  void Record(std::string name, std::int32_t level) { recorded = name + ":" + std::to_string(level); }
  void Select(std::int32_t page) { current = page; }

  std::vector<Page> pages;
  std::int32_t current = 0;
  Color tint = Color::white();
  Ref<Text> helper;
  std::string recorded;
};
Instance<Pager> Pager::instance;

// One path text and what parsing it gives: an empty error means it parses.
struct ParseCase {
  const char* name;
  const char* text;
  // Matched as a part of the message, not as the whole, so a case can leave out the offset where
  // it does not matter.
  const char* error;
};
TR_PRINT_CASE_BY_NAME(ParseCase)

class ScenePathParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ScenePathParseTest, goodPathsParseAndBadOnesSayWhy) {
  const ParseCase& c = GetParam();
  const auto parsed = parse_scene_path(c.text);
  if (std::string(c.error).empty()) {
    // The streamed operand is evaluated only when the check fails, and then the variant does hold
    // the error string. Evaluated on success, this std::get would throw.
    EXPECT_TRUE(std::holds_alternative<ScenePath>(parsed)) << std::get<std::string>(parsed);
  } else {
    // Has to end the test on a mismatch, since the next line reads the string from the variant.
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_NE(std::get<std::string>(parsed).find(c.error), std::string::npos) << std::get<std::string>(parsed);
  }
}

// Offsets in the messages count from 0. In "Pager.pages[" the dot is at 5 and the bracket at 11,
// and in "//Child" the second slash, where a name should start, is at 1. An index too long for a
// number is reported as malformed, like a negative or unclosed one.
INSTANTIATE_TEST_SUITE_P(
    Paths, ScenePathParseTest,
    ::testing::Values(ParseCase{"a type", "Pager", ""}, ParseCase{"an instance number", "Pager#2", ""},
                      ParseCase{"an object name", "Text@Caption", ""},
                      ParseCase{"fields indices and a component", "Pager.pages[1].Missions[0]:Button", ""},
                      ParseCase{"an absolute object path", "/Root/Child/Grandchild", ""},
                      ParseCase{"an absolute path to a field", "/Root/Child:Text.text", ""},
                      ParseCase{"empty", "", "empty path"},
                      ParseCase{"a field first", ".field", "expected a type name or /, found '.'"},
                      ParseCase{"no number after hash", "Pager#", "expected a number after #"},
                      ParseCase{"a letter after hash", "Pager#x", "expected a number after #"},
                      ParseCase{"no name after at", "Text@", "expected an object name after @"},
                      ParseCase{"no field after dot", "Pager.", "expected a field name after '.' at offset 5"},
                      ParseCase{"no type after colon", "Pager:", "expected a type name after ':'"},
                      ParseCase{"an open index", "Pager.pages[", "malformed index at offset 11"},
                      ParseCase{"a negative index", "Pager.pages[-1]", "malformed index"},
                      ParseCase{"an unclosed index", "Pager.pages[1", "malformed index"},
                      ParseCase{"a stray closing bracket", "Pager.pages]", "unexpected ']' at offset 11"},
                      ParseCase{"an empty object name", "//Child", "empty object name at offset 1"},
                      ParseCase{"an index too large", "Pager.pages[99999999999999999999999]", "malformed index"}),
    CaseNamer{});

// Two pages of mission buttons (the second page's first button is locked), a
// helper text, a second Pager without an instance, a sound, a bar and a painted
// box.
class ScenePathTest : public ::testing::Test, public TestRuntime, public ScriptRunner {
 protected:
  ScenePathTest() : ScriptRunner(runtime, store) {
    // Only these types can be named in a path or counted; "expect count Nope 1" is therefore an
    // error and not a count of zero.
    for (const TypeInfo* type : {&type_of<Pager>(), &type_of<Button>(), &type_of<Text>(), &type_of<Image>(),
                                 &type_of<AudioSource>(), &type_of<MeshRenderer>()}) {
      runtime.types().add(*type);
    }
    Scene& scene = *runtime.active_scene();
    SceneObject& root = scene.create_object("Root");
    SceneObject& list = root.add_child("List");
    pager = &root.add_component<Pager>();
    for (int p = 0; p < 2; ++p) {
      Page page;
      page.title = "Page " + std::to_string(p + 1);
      page.number = p + 1;
      for (int m = 0; m < 3; ++m) {
        // p * 3 + m + 1 numbers the buttons 1 to 6 across both pages. Page 1, button 0 gives 4:
        // the object is Mission4, and its binding passes 4 to Pager.Select.
        SceneObject& b = list.add_child("Mission" + std::to_string(p * 3 + m + 1));
        auto& button = b.add_component<Button>();
        button.on_click.push_back(ButtonBinding{&root, "Pager.Select", p * 3 + m + 1});
        // The image gets no sprite, which is what lets the expectation of an empty sprite name
        // pass for Missions[0].
        b.add_component<Image>();
        page.Missions.push_back(&b);
      }
      // push_back copies the page, so its buttons have to be in Missions before this line.
      pager->pages.push_back(page);
    }
    // Locks Mission4, the button bound to Pager.Select 4. Its neighbour with 5 stays pressable, so
    // the expectations can tell a locked button from an open one and from 99, which no button
    // carries.
    pager->pages[1].Missions[0]->get_component<Button>()->pressable = false;
    SceneObject& help = root.add_child("Help");
    // The object is inactive but its Text stays enabled, which keeps the two notions apart: the
    // helper is inactive and enabled at once, and "expect count Text 0" passes although a Text
    // exists.
    help.set_active(false);
    pager->helper = &help.add_component<Text>();
    scene.create_object("Spare").add_component<Pager>();
    SceneObject& bar = scene.create_object("Bar");
    bar.add_component<Image>().set_fill_amount(0.25F);
    auto sprite = std::make_shared<Sprite>("Star", nullptr);
    // The image below takes a raw pointer, so the sprite has to be handed to the runtime's assets,
    // or it would end with this constructor's local. The material further down is handled in the
    // same way.
    runtime.assets().add(sprite);
    bar.get_component<Image>()->sprite = sprite.get();
    scene.create_object("Horn").add_component<AudioSource>();
    SceneObject& box = scene.create_object("Box");
    box.set_position(Vec3(1.0F, 2.0F, 3.0F));
    auto material = std::make_shared<Material>("Paint", Color::white(), std::make_shared<Texture>("Flames"));
    runtime.assets().add(material);
    box.add_component<MeshRenderer>().material = material.get();
    frames(1);
    // The first Pager is the manager; the spare one set the instance last.
    Pager::instance = pager;
  }
  // The instance is static and outlives the fixture; left set, it would still point at this
  // scene's destroyed component when the next test begins.
  ~ScenePathTest() override { Pager::instance = nullptr; }

  // Runs one line; "pass", "fail" or "error", with the output for the message.
  std::string outcome(const std::string& line) {
    out.str("");
    run(line + "\n");
    // Errors outrank failures and failures outrank passes, so a line is called "pass" only if
    // nothing went wrong. "none" is left for a line that counts as nothing, such as a set that
    // succeeds.
    return errors > 0 ? "error" : failed > 0 ? "fail" : passed > 0 ? "pass" : "none";
  }

  Pager* pager = nullptr;
};

// One path and where it leads in the scene above: when it resolves, what
// describe_value gives for the point it ends at; when it does not, the error's text.
struct ResolveCase {
  const char* path;
  // Serves two purposes: with ok true it is the full text of the value found, with ok false a part
  // of the error message.
  const char* found;
  bool ok;
};
[[maybe_unused]] inline void PrintTo(const ResolveCase& c, std::ostream* out) { *out << c.path; }

class ScenePathResolveTest : public ScenePathTest, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ScenePathResolveTest, pathsResolveThroughInstancesRecordsReferencesAndComponents) {
  const ResolveCase& c = GetParam();
  const auto parsed = parse_scene_path(c.path);
  // A path that does not parse would be a mistake in the table, since the failing cases here are
  // well formed and go wrong only in the scene.
  ASSERT_TRUE(std::holds_alternative<ScenePath>(parsed));
  const SceneLookup found = resolve_scene_path(runtime, std::get<ScenePath>(parsed));
  if (c.ok) {
    ASSERT_EQ(found.status, SceneLookup::Status::Found) << found.message;
    // A component is described by the path of its object, so Missions[0] and Missions[0]:Button
    // both give Root/List/Mission4, and "Pager" gives Root. A string value comes back in quotes.
    EXPECT_EQ(describe_value(found.point.value), c.found);
  } else {
    EXPECT_NE(found.status, SceneLookup::Status::Found);
    // The message starts with the part of the path that went wrong, not with the whole:
    // Pager.current.more is reported as "Pager.current: is 0, which has no fields".
    EXPECT_NE(found.message.find(c.found), std::string::npos) << found.message;
  }
}

// Each case is named after its path and whether it resolves ("pagerPages1Missions0Resolves").
INSTANTIATE_TEST_SUITE_P(
    Paths, ScenePathResolveTest,
    ::testing::Values(
        // The static instance wins over the second Pager.
        ResolveCase{"Pager", "Root", true}, ResolveCase{"Pager#1", "Spare", true},
        ResolveCase{"Pager@Spare", "Spare", true},
        ResolveCase{"Pager.pages[1].Missions[0]", "Root/List/Mission4", true},
        ResolveCase{"Pager.pages[1].Missions[0]:Button", "Root/List/Mission4", true},
        ResolveCase{"Pager.pages[0].title", "\"Page 1\"", true}, ResolveCase{"Pager.helper", "Root/Help", true},
        ResolveCase{"/Root/List/Mission2", "Root/List/Mission2", true},
        ResolveCase{"/Root/List/Mission2:Image", "Root/List/Mission2", true},
        ResolveCase{"/Root/Help:Text", "Root/Help", true},
        ResolveCase{"Pager.pages[25]", "Pager.pages[25]: index 25 out of range (2 entries)", false},
        ResolveCase{"Pager.pages[0].Missions[7]", "Pager.pages[0].Missions[7]: index 7 out of range (3 entries)",
                    false},
        ResolveCase{"Pager.pages[0].nope", "Pager.pages[0].nope: record Page has no member nope", false},
        ResolveCase{"Pager.nope", "Pager.nope: Pager has no field nope", false},
        ResolveCase{"Pager#5", "Pager#5: index 5 out of range (2 live components)", false},
        ResolveCase{"Nope.pages", "Nope: unknown component type Nope", false},
        ResolveCase{"Button", "Button: 6 live components match", false},
        ResolveCase{"Pager.current.more", "Pager.current: is 0, which has no fields", false},
        ResolveCase{"Pager.pages[0].Missions[0].pressable", "Pager.pages[0].Missions[0]: is the scene object", false},
        ResolveCase{"Pager.current[0]", "Pager.current: is not an array", false},
        ResolveCase{"/Root/Nowhere", "/Root/Nowhere: no object at this path", false},
        ResolveCase{"/Root/Help:AudioSource", "/Root/Help:AudioSource: /Root/Help has no AudioSource", false}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) {
      // The ending shows in the test's name whether found was compared as a value or as an error.
      return case_name(std::string(info.param.path) + (info.param.ok ? " resolves" : " fails"));
    });

TEST_F(ScenePathTest, aTypeWithoutItsInstanceFallsBackToTheOneLiveComponentOrFails) {
  // Takes away what settled the choice between the manager and the spare Pager. Even "expect
  // exists" then ends as an error and not as a pass, because the type alone no longer says which
  // component is meant.
  Pager::instance = nullptr;
  EXPECT_EQ(outcome("expect exists Pager"), "error");
  EXPECT_NE(out.str().find("Pager: 2 live components match"), std::string::npos) << out.str();
}

TEST_F(ScenePathTest, errorsNameTheLineAndThePartThatDidNotResolve) {
  // The path goes on to Missions[0], but the message stops at Pager.pages[25], the first part that
  // has no target. The valid first line is there to show that lines are counted from 1.
  EXPECT_FALSE(run("frames 1\nexpect active Pager.pages[25].Missions[0]\n"));
  EXPECT_NE(out.str().find("ERROR line 2: Pager.pages[25]: index 25 out of range (2 entries)"), std::string::npos)
      << out.str();
}

// One expectation line and how it ends ("pass", "fail" or "error"), in the scene above
// with the horn playing.
struct ExpectationCase {
  const char* line;
  const char* outcome;
};
[[maybe_unused]] inline void PrintTo(const ExpectationCase& c, std::ostream* out) { *out << c.line; }

class ScenePathExpectationTest : public ScenePathTest, public ::testing::WithParamInterface<ExpectationCase> {
 protected:
  ScenePathExpectationTest() {
    AudioSource& horn = *runtime.active_scene()->find("Horn")->get_component<AudioSource>();
    auto clip = std::make_shared<AudioClip>("Beep", std::vector<float>(44100, 0.5F), 44100);
    runtime.assets().add(clip);
    // The source holds a raw pointer, so the clip is given to the assets first, and it has to be
    // set before play() for the horn to have something to play.
    horn.clip = clip.get();
    horn.play();
  }
};

// Several cases mark the edges of a tolerance. For a z of 3, position accepts 3.04 but not 3.2,
// and a fourth number widens the limit, so "1 2 3.2 0.5" passes. For a fill of 0.25, 0.2501 passes
// and 0.3 fails. The paths also show that an object can stand for its component: /Box leads to its
// MeshRenderer and /Horn to its AudioSource.
TEST_P(ScenePathExpectationTest, eachNewExpectationPassesAndFails) {
  const ExpectationCase& c = GetParam();
  EXPECT_EQ(outcome(c.line), c.outcome) << out.str();
}

// Each case is named after its line and its outcome ("expectCountButton6Pass").
INSTANTIATE_TEST_SUITE_P(
    Lines, ScenePathExpectationTest,
    ::testing::Values(
        ExpectationCase{"expect active Pager.pages[0].Missions[0]:Button", "pass"},
        ExpectationCase{"expect inactive Pager.helper", "pass"}, ExpectationCase{"expect active Pager.helper", "fail"},
        ExpectationCase{"expect enabled Pager.helper", "pass"},
        ExpectationCase{"expect disabled /Root/Help:Text", "fail"},
        ExpectationCase{"expect enabled /Root/Help", "error"},  // an object has no enabled flag
        ExpectationCase{"expect pressable Pager.pages[0].Missions[0]", "pass"},
        ExpectationCase{"expect unpressable Pager.pages[1].Missions[0]:Button", "pass"},
        ExpectationCase{"expect pressable Pager.pages[1].Missions[0]", "fail"},
        ExpectationCase{"expect pressable Pager.Select 2", "pass"},
        ExpectationCase{"expect unpressable Pager.Select 4", "pass"},
        ExpectationCase{"expect unpressable Pager.Select 5", "fail"},
        ExpectationCase{"expect pressable Pager.Select 99", "fail"},
        ExpectationCase{"expect exists Pager.helper", "pass"},
        ExpectationCase{"expect exists /Root/List/Mission6", "pass"},
        ExpectationCase{"expect missing /Root/List/Mission7", "pass"},
        ExpectationCase{"expect missing Pager.pages[0].Missions[0]", "fail"},
        ExpectationCase{"expect exists /Root/Nowhere", "fail"}, ExpectationCase{"expect exists /Nowhere/Child", "fail"},
        ExpectationCase{"expect exists /Nowhere/Child:Text", "error"},  // only the last part may be missing
        ExpectationCase{"expect count Button 6", "pass"}, ExpectationCase{"expect count Pager 2", "pass"},
        ExpectationCase{"expect count Text 0", "pass"},  // the helper's object is inactive
        ExpectationCase{"expect count Button 5", "fail"}, ExpectationCase{"expect count Nope 1", "error"},
        ExpectationCase{"expect playing /Horn", "pass"}, ExpectationCase{"expect silent /Horn:AudioSource", "fail"},
        ExpectationCase{"expect playing /Box", "error"}, ExpectationCase{"expect position /Box 1 2 3", "pass"},
        ExpectationCase{"expect position /Box 1 2 3.04", "pass"},
        ExpectationCase{"expect position /Box 1 2 3.2", "fail"},
        ExpectationCase{"expect position /Box 1 2 3.2 0.5", "pass"},
        ExpectationCase{"expect position /Box 1 2", "error"}, ExpectationCase{"expect sprite /Bar \"Star\"", "pass"},
        ExpectationCase{"expect sprite /Bar:Image \"Moon\"", "fail"},
        ExpectationCase{"expect sprite Pager.pages[0].Missions[0] \"\"", "pass"},
        ExpectationCase{"expect texture /Box \"Flames\"", "pass"},
        ExpectationCase{"expect texture /Box:MeshRenderer \"Smoke\"", "fail"},
        ExpectationCase{"expect texture /Bar \"Flames\"", "error"}, ExpectationCase{"expect fill /Bar 0.25", "pass"},
        ExpectationCase{"expect fill /Bar 0.2501", "pass"}, ExpectationCase{"expect fill /Bar 0.3", "fail"},
        ExpectationCase{"expect fill /Horn 1", "error"}),
    [](const ::testing::TestParamInfo<ExpectationCase>& info) {
      return case_name(std::string(info.param.line) + " " + info.param.outcome);
    });

TEST_F(ScenePathTest, setWritesFieldsRecordMembersAndActiveFlags) {
  // Writes are followed by expectations in the same script, so run() returns true only if the
  // later lines see them. The word none clears a reference, after which the target counts as
  // missing. The last pair works through two routes: the button is locked by its path, Missions[0]
  // on page 0, and then found again by its binding, Pager.Select 1.
  EXPECT_TRUE(
      run("set Pager.current 7\n"
          "expect value Pager.current 7\n"
          "set Pager.pages[1].title \"Last page\"\n"
          "expect value Pager.pages[1].title \"Last page\"\n"
          "set Pager.tint 1 0.5 0 1\n"
          "set Pager@Spare.helper /Root/Help:Text\n"
          "expect exists Pager@Spare.helper\n"
          "set Pager.pages[0].Missions[2] none\n"
          "expect missing Pager.pages[0].Missions[2]\n"
          "set-active Pager.helper true\n"
          "expect active Pager.helper\n"
          "set Pager.pages[0].Missions[0]:Button.pressable false\n"
          "expect unpressable Pager.Select 1\n"));
  // Read through the C++ pointer as well, which shows that set changed the page inside the
  // manager's own array and not a copy of the record.
  EXPECT_EQ(pager->pages[1].title, "Last page");
  EXPECT_EQ(pager->pages[1].number, 2);  // the other members are kept
  EXPECT_FLOAT_EQ(pager->tint.g, 0.5F);
}

// A line the scene cannot carry out and what its error says.
struct BadLineCase {
  const char* line;
  const char* message;
};
[[maybe_unused]] inline void PrintTo(const BadLineCase& c, std::ostream* out) { *out << c.line; }

// A fixture class of its own, because a table of cases belongs to one class: these lines run only
// against the set test, and the call test below has another class for its lines.
class ScenePathBadSetTest : public ScenePathTest, public ::testing::WithParamInterface<BadLineCase> {};

TEST_P(ScenePathBadSetTest, setRefusesWhatThePathDoesNotTake) {
  const BadLineCase& c = GetParam();
  out.str("");
  EXPECT_FALSE(run(c.line));
  // Each message names what the target would take or what it is. An array, a record and a whole
  // component are refused as targets, and a reference to a Text refuses /Root/List, an object that
  // carries none.
  EXPECT_NE(out.str().find(c.message), std::string::npos) << out.str();
}

// Each case is named after its line ("setPagerTint12").
INSTANTIATE_TEST_SUITE_P(
    Lines, ScenePathBadSetTest,
    ::testing::Values(BadLineCase{"set Pager.current 1.5", "Pager.current: takes a whole number, got 1.5"},
                      BadLineCase{"set Pager.current", "usage: set PATH VALUE"},
                      BadLineCase{"set Pager.tint 1 2", "takes a colour as R G B A"},
                      BadLineCase{"set Pager.pages 1", "Pager.pages: is an array"},
                      BadLineCase{"set Pager.pages[0] 1", "is a record"},
                      BadLineCase{"set Pager 1", "Pager: is a component or scene object, not a field"},
                      BadLineCase{"set Pager.helper /Root/List", "does not take"},  // an object without a Text
                      BadLineCase{"set-active Pager.helper maybe", "set-active takes true or false"}),
    [](const ::testing::TestParamInfo<BadLineCase>& info) { return case_name(info.param.line); });

TEST_F(ScenePathTest, callPassesSeveralArgumentsAndChecksThem) {
  // The first line reaches the manager through the static instance, the second by the name of its
  // object. Both calls must land on the same component, since recorded and current are read from
  // pager.
  EXPECT_TRUE(run("call Pager.Record \"Level\" 3\ncall Pager@Root.Select 2\n"));
  EXPECT_EQ(pager->recorded, "Level:3");
  EXPECT_EQ(pager->current, 2);
}

class ScenePathBadCallTest : public ScenePathTest, public ::testing::WithParamInterface<BadLineCase> {};

// The number of arguments and their types are both checked, and arguments are counted from 1. For
// Record 3 "Level" the complaint is about argument 2, where an integer is needed, and not about
// the 3 in the string's place. A path that ends at a scene object cannot be called, even though
// the object has components.
TEST_P(ScenePathBadCallTest, callChecksTheOperationAndItsArguments) {
  const BadLineCase& c = GetParam();
  out.str("");
  EXPECT_FALSE(run(c.line));
  EXPECT_NE(out.str().find(c.message), std::string::npos) << out.str();
}

// Each case is named after its line ("callPagerSelect12").
INSTANTIATE_TEST_SUITE_P(
    Lines, ScenePathBadCallTest,
    ::testing::Values(BadLineCase{"call Pager.Record \"Level\"", "Record takes 2 arguments, got 1"},
                      BadLineCase{"call Pager.Record 3 \"Level\"", "Record: argument 2 must be an integer, got Level"},
                      BadLineCase{"call Pager.Select 1 2", "Select takes 1 argument, got 2"},
                      BadLineCase{"call Pager.Nope", "Pager has no operation Nope"},
                      BadLineCase{"call Pager.pages[0].Missions[0].Select",
                                  "Pager.pages[0].Missions[0]: refers to no component"}),
    [](const ::testing::TestParamInfo<BadLineCase>& info) { return case_name(info.param.line); });

}  // namespace
}  // namespace tr::test
