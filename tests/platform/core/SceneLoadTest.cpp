/*
 * Loads scenes from JSON files written on the spot and checks the objects, field values,
 * references, log lines and failure reasons that result. A test writes files into its own content
 * folder, registers a scene name with a recipe of file paths and optional code, loads it at once
 * or in the background, then inspects the active scene. Unusable parts of a parsed file are logged
 * and skipped, while a file that cannot be read or parsed fails the whole load. Registration has
 * to come before loading, because an unknown name is refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Probe.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

namespace fs = std::filesystem;

// A row of a table held by value: a plain member, a nested list of references.
struct Row {
  // A row in the file that leaves out a member keeps the value given here, which the record test
  // relies on.
  std::string title = "untitled";
  std::int32_t weight = 1;
  std::vector<Ref<SceneObject>> members;
  // Lists the member names a row in a file may use; one outside this list makes the whole rows
  // field be refused.
  static void describe_record(DescribeRecord<Row>& d) {
    d.name("Row").field("title", &Row::title).field("weight", &Row::weight).field("members", &Row::members);
  }
};

class Table final : public ComponentOf<Table> {
 public:
  static void describe(Describe<Table>& d) { d.name("Table").field("rows", &Table::rows); }
  std::vector<Row> rows;
};

class SceneLoadTest : public ::testing::Test {
 protected:
  SceneLoadTest() {
    // googletest sets the current test before it builds the fixture, so the name is available
    // here. A parameterised test's name holds a slash, which simply gives a deeper folder.
    dir_ = fs::path(TR_TEST_TMP) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Files left by an earlier run must go, or a case that expects a missing file could find one.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "scenes");
    RuntimeOptions options;
    options.content_dir = dir_;
    // Kept small so that the 101 objects of the background test take many steps and its progress
    // can be watched over several frames.
    options.objects_per_load_step = 10;
    runtime_ = std::make_unique<Runtime>(options);
    runtime_->types().add<Probe>();
    runtime_->types().add<Table>();
  }
  void write(const std::string& name, const std::string& text) {
    fs::create_directories((dir_ / name).parent_path());
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // load reads it.
    std::ofstream(dir_ / name) << text;
  }
  void frame() { runtime_->advance(1.0 / 60.0); }

  fs::path dir_;
  std::unique_ptr<Runtime> runtime_;
};

// Makes plain objects O0, O1 and so on, then P, whose probe refers back to three of them. The
// count must be at least 3: P's references name O0, O1 and O2, and the comma before P needs an
// object ahead of it.
std::string many_objects(int count) {
  std::string objects;
  for (int i = 0; i < count; ++i) {
    objects += std::string(i > 0 ? "," : "") + R"({"name":"O)" + std::to_string(i) + R"("})";
  }
  return R"({"objects":[)" + objects +
         R"(,{"name":"P","components":[{"type":"Probe","fields":{"label":"p","count":3,"speed":1.5,"target":"O1","list":["O0","O2"]}}]}]})";
}

TEST_F(SceneLoadTest, backgroundLoadProgressesOverFramesThenReplacesTheScene) {
  write("scenes/Big.json", many_objects(100));
  runtime_->register_scene("Big", SceneRecipe{{"scenes/Big.json"}, nullptr});
  // A weak pointer does not keep the object alive, so its expiry later proves that the old scene's
  // object was really freed.
  std::weak_ptr<Entity> old = runtime_->active_scene()->create_object("Old").weak();
  auto load = runtime_->load_scene_in_background("Big");
  ASSERT_NE(load, nullptr);
  std::vector<float> seen;
  int frames = 0;
  // The cap of 100 frames stops a load that never finishes from hanging the test.
  while (!load->done() && frames < 100) {
    frame();
    seen.push_back(load->progress());
    ++frames;
  }
  ASSERT_TRUE(load->done());
  EXPECT_GT(frames, 5);  // spread over several frames
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // Progress stays under 0.9 while the scene is being built, so more than three such readings show
  // gradual work rather than one jump.
  EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](float p) { return p > 0.0F && p < 0.9F; }), 3);
  EXPECT_FLOAT_EQ(seen[seen.size() - 2], 0.9F);  // ready, then activated
  EXPECT_FLOAT_EQ(seen.back(), 1.0F);
  EXPECT_EQ(runtime_->active_scene()->name(), "Big");
  EXPECT_TRUE(old.expired());
  auto* p = runtime_->active_scene()->find("P")->get_component<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->count, 3);
  EXPECT_FLOAT_EQ(p->speed, 1.5F);
  EXPECT_EQ(p->target.get(), runtime_->active_scene()->find("O1"));
  ASSERT_EQ(p->list.size(), 2U);
  EXPECT_EQ(p->list[1].get(), runtime_->active_scene()->find("O2"));
  EXPECT_TRUE(p->created());
}

TEST_F(SceneLoadTest, unknownSceneLogsAndChangesNothing) {
  // Placed in the active scene so that an unwanted scene change would destroy it.
  SceneObject& kept = runtime_->active_scene()->create_object("Kept");
  EXPECT_EQ(runtime_->load_scene_in_background("Nowhere"), nullptr);
  EXPECT_FALSE(runtime_->load_scene("Nowhere"));
  // Gives a load that was queued in spite of the refusal a chance to take effect before the
  // checks.
  frame();
  EXPECT_FALSE(kept.destroyed());
  EXPECT_FALSE(runtime_->loading());
  EXPECT_TRUE(Log::global().contains("scene \"Nowhere\" is not part of the game"));
}

// A scene file with one bad part and what the log says of it.
struct BadDataCase {
  // Serves as scene name and file name too: "unknown type" is read from "scenes/unknown
  // type.json".
  const char* name;
  const char* file;
  // Only a piece of the log line, as it is searched for within the log.
  const char* logged;
};
TR_PRINT_CASE_BY_NAME(BadDataCase)

class SceneLoadBadDataTest : public SceneLoadTest, public ::testing::WithParamInterface<BadDataCase> {};

TEST_P(SceneLoadBadDataTest, badDataIsLoggedAndSkippedWhileTheRestLoads) {
  const BadDataCase& c = GetParam();
  const std::string file = std::string("scenes/") + c.name + ".json";
  write(file, c.file);
  runtime_->register_scene(c.name, SceneRecipe{{file}, nullptr});
  ASSERT_TRUE(runtime_->load_scene_now(c.name));
  EXPECT_EQ(runtime_->active_scene()->name(), c.name);
  EXPECT_TRUE(Log::global().contains(c.logged));
  // Skipped data does not count as a failure, so no reason may be left behind.
  EXPECT_EQ(runtime_->failure(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, SceneLoadBadDataTest,
    ::testing::Values(
        BadDataCase{"unknown type", R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})",
                    "unknown component type Nope"},
        BadDataCase{"unknown field", R"({"objects":[{"name":"A","components":[{"type":"Probe","fields":{"zzz":1}}]}]})",
                    "Probe has no field zzz"},
        BadDataCase{"wrong value",
                    R"({"objects":[{"name":"A","components":[{"type":"Probe","fields":{"count":"x"}}]}]})",
                    "Probe.count"},
        BadDataCase{"dangling path",
                    R"({"objects":[{"name":"A","components":[{"type":"Probe","fields":{"target":"Gone"}}]}]})",
                    "object A: Probe.target: cannot set"}),
    CaseNamer{});

// A scene's data file that cannot be read or parsed (no text: no file), and the reason
// the load gives.
struct UnbuildableCase {
  const char* name;
  // No value and an empty string differ: the first writes nothing, the second creates an empty
  // file, which has a reason of its own.
  std::optional<std::string> file;
  const char* reason;
};
TR_PRINT_CASE_BY_NAME(UnbuildableCase)

std::vector<UnbuildableCase> unbuildable_cases() {
  // 1e999 is well-formed JSON but lies beyond the largest double, about 1.8e308. The nesting case
  // opens 200 arrays. The folder case has no text either and is told from the missing file by its
  // name.
  return {
      {"missing file", std::nullopt, "cannot read"},
      {"empty file", "", "the file is empty"},
      {"malformed JSON", "{ not json", "not valid JSON"},
      {"number out of range", R"({"objects":[{"name":"A","position":[1e999,0,0]}]})", "number overflow"},
      {"nested too deep", std::string(200, '[') + std::string(200, ']'), "nested deeper than"},
      {"not an object", "[1, 2]", "must hold one JSON object"},
      {"a folder", std::nullopt, "cannot read"},
  };
}

class SceneLoadUnbuildableTest : public SceneLoadTest, public ::testing::WithParamInterface<UnbuildableCase> {};

// A data file of the scene that cannot be read or parsed at all leaves nothing to
// play: the load says so and the runtime keeps the reason for whoever drives it.
TEST_P(SceneLoadUnbuildableTest, aSceneWhoseFileCannotBeReadOrParsedCannotBeBuilt) {
  const UnbuildableCase& c = GetParam();
  RuntimeOptions options;
  options.content_dir = dir_;
  // A separate runtime with no component types added; none of the files in the table names a
  // component.
  auto fresh = std::make_unique<Runtime>(options);
  const std::string file = std::string("scenes/") + c.name + ".json";
  // Tests whether there is a value, not whether the text is empty, so the empty file is still
  // written.
  if (c.file) {
    write(file, *c.file);
  } else if (std::string_view(c.name) == "a folder") {
    // Something then exists at the path but cannot be read as a file. The comparison above depends
    // on the exact case name in the table.
    fs::create_directories(dir_ / file);
  }
  fresh->register_scene("Broken", SceneRecipe{{file}, nullptr});
  EXPECT_FALSE(fresh->load_scene_now("Broken"));
  EXPECT_NE(fresh->failure().find("scene Broken cannot be built"), std::string::npos) << fresh->failure();
  EXPECT_NE(fresh->failure().find(c.reason), std::string::npos) << fresh->failure();
}

INSTANTIATE_TEST_SUITE_P(Files, SceneLoadUnbuildableTest, ::testing::ValuesIn(unbuildable_cases()), CaseNamer{});

TEST_F(SceneLoadTest, templatesFromIncludedFilesAreCopiedNotLive) {
  // Car's probe points at its own child by the path Car/Wheel, the reference that a copy has to
  // redirect.
  write(
      "templates/t.json",
      R"({"templates":[{"name":"Car","tag":"Player","components":[{"type":"Probe","fields":{"target":"Car/Wheel"}}],"children":[{"name":"Wheel"}]}]})");
  // The included file supplies Car, which H names with the "template:" prefix instead of a plain
  // object path.
  write(
      "scenes/S.json",
      R"({"include":["templates/t.json"],"objects":[{"name":"H","components":[{"type":"Probe","fields":{"target":"template:Car"}}]}]})");
  runtime_->register_scene("S", SceneRecipe{{"scenes/S.json"}, nullptr});
  ASSERT_TRUE(runtime_->load_scene_now("S"));
  Scene& scene = *runtime_->active_scene();
  SceneObject* prototype = scene.find_template("Car");
  ASSERT_NE(prototype, nullptr);
  // The template can be found but does not take part in play: it is inactive and its probe has not
  // been created.
  EXPECT_FALSE(prototype->active_in_hierarchy());
  EXPECT_FALSE(prototype->get_component<Probe>()->created());
  EXPECT_EQ(prototype->get_component<Probe>()->target.get(), prototype->find_child("Wheel"));
  EXPECT_EQ(scene.find("H")->get_component<Probe>()->target.get(), prototype);
  SceneObject& copy = runtime_->copy_template(*prototype, {}, Quat(1, 0, 0, 0));
  // The copy must point at its own wheel, not at the prototype's.
  EXPECT_EQ(copy.get_component<Probe>()->target.get(), copy.find_child("Wheel"));
}

TEST_F(SceneLoadTest, recordFieldsLoadWithTheirReferencesAndDefaultsAndCopyIntoTemplates) {
  // T leaves out a different member in each row to show the defaults, Bad uses a member that Row
  // does not describe, and Tpl nests a reference to its own child inside a record.
  write("scenes/R.json", R"({"objects":[{"name":"A"},{"name":"B"},
    {"name":"T","components":[{"type":"Table","fields":{"rows":[
      {"title":"first","members":["A","B"]},
      {"weight":3}]}}]},
    {"name":"Bad","components":[{"type":"Table","fields":{"rows":[{"colour":"red"}]}}]}],
    "templates":[{"name":"Tpl","components":[{"type":"Table","fields":{"rows":[{"members":["Tpl/Part"]}]}}],
                  "children":[{"name":"Part"}]}]})");
  runtime_->register_scene("R", SceneRecipe{{"scenes/R.json"}, nullptr});
  ASSERT_TRUE(runtime_->load_scene_now("R"));
  Scene& scene = *runtime_->active_scene();
  const auto& rows = scene.find("T")->get_component<Table>()->rows;
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0].title, "first");
  EXPECT_EQ(rows[0].weight, 1);  // not in the file: the default
  ASSERT_EQ(rows[0].members.size(), 2U);
  EXPECT_EQ(rows[0].members[1].get(), scene.find("B"));
  EXPECT_EQ(rows[1].title, "untitled");
  EXPECT_EQ(rows[1].weight, 3);
  // A member the record does not have leaves the field as it was, logged.
  EXPECT_TRUE(scene.find("Bad")->get_component<Table>()->rows.empty());
  EXPECT_TRUE(Log::global().contains("Table.rows: cannot set"));
  // The reference sits in a list within a record within a list, and still has to be redirected to
  // the copy's own Part.
  SceneObject& copy = runtime_->copy_template(*scene.find_template("Tpl"), {}, Quat(1, 0, 0, 0));
  ASSERT_EQ(copy.get_component<Table>()->rows.size(), 1U);
  EXPECT_EQ(copy.get_component<Table>()->rows[0].members[0].get(), copy.find_child("Part"));
}

TEST_F(SceneLoadTest, sceneCodeRunsAfterTheDataFiles) {
  write("scenes/C.json", R"({"objects":[{"name":"FromData"}]})");
  bool saw_data = false;
  // Capturing the local flag by reference works because load_scene_now runs this code before it
  // returns.
  runtime_->register_scene("C", SceneRecipe{{"scenes/C.json"}, [&](SceneBuild& build) {
                                              saw_data = build.scene().find("FromData") != nullptr;
                                              build.scene().create_object("FromCode");
                                            }});
  ASSERT_TRUE(runtime_->load_scene_now("C"));
  EXPECT_TRUE(saw_data);
  EXPECT_NE(runtime_->active_scene()->find("FromCode"), nullptr);
}

}  // namespace
}  // namespace tr::test
