// Every shipped content file, mutated, and every file of the JSON parsing test suite,
// loaded through the game's own loaders: nothing may crash, hang or throw, and each
// fault is reported. Mutants come from a fixed seed, so a failure names a mutant that
// comes back on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "app/Game.h"
#include "platform/animation/AnimationLoader.h"
#include "platform/core/BuildSettings.h"
#include "platform/core/ContentReader.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"
#include "services/SelfCrossPromotionHandler.h"
#include "tests/support/NamedCases.h"
#include "world/CityLayout.h"
#include "world/TrashLevels.h"

namespace tr {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What reads a content file, by where it lives under content/.
enum class Loader { Scene, City, Levels, Animations, BuildSettings, Catalogue };

Loader loader_for(const std::string& relative) {
  if (relative.rfind("cities/", 0) == 0) {
    return Loader::City;
  }
  if (relative.rfind("levels/", 0) == 0) {
    return Loader::Levels;
  }
  if (relative.rfind("animations/", 0) == 0) {
    return Loader::Animations;
  }
  if (relative.rfind("settings/", 0) == 0) {
    return Loader::BuildSettings;
  }
  if (relative.rfind("crosspromo/", 0) == 0) {
    return Loader::Catalogue;
  }
  return Loader::Scene;
}

// Placeholders a mutation leaves in the tree, turned into text JSON cannot hold as a
// value once the tree is written out.
constexpr const char* kHuge = "\"@huge@\"";
constexpr const char* kDeep = "\"@deep@\"";

// Every value in the tree, parents before children, for picking one at random.
void collect(json& node, std::vector<json*>& out) {
  out.push_back(&node);
  if (node.is_object() || node.is_array()) {
    for (auto& child : node) {
      collect(child, out);
    }
  }
}

// One mutant of a content file's text: a value of another type, a member removed, a
// number too large, nesting past any limit, objects nested deep (within the limit),
// or the text cut short.
std::string mutate(const std::string& text, std::mt19937& rng) {
  const int kind = static_cast<int>(rng() % 6);
  if (kind == 5) {
    return text.substr(0, rng() % std::max<std::size_t>(text.size(), 1));
  }
  json doc = json::parse(text);
  std::vector<json*> nodes;
  collect(doc, nodes);
  json& target = *nodes[rng() % nodes.size()];
  static const json kWrong[] = {"text",
                                7,
                                -1,
                                0,
                                true,
                                false,
                                nullptr,
                                json::array(),
                                json::object(),
                                3.0e38,
                                -3.0e38,
                                2147483647,
                                -2147483648LL,
                                100000,
                                -2147483649LL,
                                4294967296LL,
                                1.5,
                                json::array({1, "a", nullptr})};
  switch (kind) {
    case 0:
      target = kWrong[rng() % std::size(kWrong)];
      break;
    case 1:
      if (target.is_object() && !target.empty()) {
        auto it = target.begin();
        std::advance(it, static_cast<long>(rng() % target.size()));
        target.erase(it.key());
      } else if (target.is_array() && !target.empty()) {
        target.erase(rng() % target.size());
      } else {
        target = nullptr;
      }
      break;
    case 2:
      target = "@huge@";
      break;
    case 3:
      target = "@deep@";
      break;
    default: {
      // An object nested in "children" lists as deep as the reader allows.
      json chain = json::object({{"name", "Leaf"}});
      for (int i = 0; i < kMaxContentDepth / 2 - 4; ++i) {
        chain = json::object({{"name", "N" + std::to_string(i)}, {"children", json::array({chain})}});
      }
      target = chain;
      break;
    }
  }
  std::string out = doc.dump();
  auto replace = [&out](const std::string& from, const std::string& to) {
    for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size())) {
      out.replace(at, from.size(), to);
    }
  };
  replace(kHuge, "1e999");
  replace(kDeep, std::string(300, '[') + std::string(300, ']'));
  return out;
}

class ContentFuzzTest : public ::testing::Test {
 protected:
  ContentFuzzTest() {
    // One folder per test: ctest runs the tests of this file side by side.
    // A parameterised test's name carries its case after a '/'.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');
    work_ = fs::path(TR_TEST_TMP) / ("content_fuzz_" + test);
    fs::remove_all(work_);
    fs::create_directories(work_);
    fs::copy(TR_CONTENT_DIR, work_ / "content", fs::copy_options::recursive);
    GameOptions options;
    options.memory_profile = true;
    options.content_dir = work_ / "content";
    options.seed = 7;
    game_ = std::make_unique<Game>(options);
    EXPECT_TRUE(game_->start("Splash"));
    Log::global().set_echo_to_stderr(false);
  }
  ~ContentFuzzTest() override { Log::global().set_echo_to_stderr(true); }

  // Loads `text` as the content file `relative` through the loader that reads it in
  // the game; a scene file is built as a scene of its own and run for a few frames.
  void load(const std::string& relative, const std::string& text) {
    const fs::path file = work_ / "content" / relative;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    switch (loader_for(relative)) {
      case Loader::City:
        (void)parse_city_layout(text, relative);
        break;
      case Loader::Levels:
        (void)parse_trash_levels(text, relative);
        break;
      case Loader::Animations: {
        AssetLibrary assets;
        (void)load_animation_file(file, assets);
        break;
      }
      case Loader::BuildSettings: {
        BuildSettings settings;
        (void)settings.load(file);
        break;
      }
      case Loader::Catalogue:
        (void)SelfCrossPromotionHandler::parseResponse(text);
        break;
      case Loader::Scene: {
        Runtime& runtime = *game_->runtime();
        const std::string name = "Fuzz" + std::to_string(loads_++);
        runtime.register_scene(name, SceneRecipe{{relative}, nullptr});
        (void)runtime.load_scene_now(name);
        for (int frame = 0; frame < 3; ++frame) {
          runtime.advance(1.0 / 60.0);
        }
        break;
      }
    }
  }

  // The shipped files, relative to content/, in a fixed order.
  [[nodiscard]] static std::vector<std::string> shipped_files() {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(TR_CONTENT_DIR)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json") {
        files.push_back(fs::relative(entry.path(), TR_CONTENT_DIR).generic_string());
      }
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  void restore(const std::string& relative) {
    fs::copy_file(fs::path(TR_CONTENT_DIR) / relative, work_ / "content" / relative,
                  fs::copy_options::overwrite_existing);
  }

  fs::path work_;
  std::unique_ptr<Game> game_;
  int loads_ = 0;
};

TEST_F(ContentFuzzTest, mutantsOfEveryShippedFileLoadWithoutCrashing) {
  constexpr int kMutantsPerFile = 16;
  std::mt19937 rng(20261225);
  const std::vector<std::string> files = shipped_files();
  ASSERT_FALSE(files.empty());
  for (const std::string& relative : files) {
    const std::optional<std::string> original = read_text_file(fs::path(TR_CONTENT_DIR) / relative);
    ASSERT_TRUE(original) << relative;
    for (int m = 0; m < kMutantsPerFile; ++m) {
      SCOPED_TRACE(relative + ", mutant " + std::to_string(m));
      const std::string mutant = mutate(*original, rng);
      Log::global().clear_history();
      EXPECT_NO_THROW(load(relative, mutant));
    }
    restore(relative);
  }
}

TEST_F(ContentFuzzTest, theJsonParsingSuiteLoadsThroughEveryLoaderWithoutCrashing) {
  const fs::path suite = fs::path(TR_JSON_TEST_SUITE) / "test_parsing";
  if (!fs::is_directory(suite)) {
    GTEST_SKIP() << "no JSON test suite at " << suite;
  }
  std::vector<fs::path> cases;
  for (const auto& entry : fs::directory_iterator(suite)) {
    cases.push_back(entry.path());
  }
  std::sort(cases.begin(), cases.end());
  // One content file per loader stands in for the suite's files.
  const char* const targets[] = {"scenes/menu/quit.json", "cities/eastfield.json", "levels/trash_levels.json",
                                 "animations/menu.json", "settings/build.json"};
  for (const fs::path& path : cases) {
    const std::optional<std::string> text = read_text_file(path);
    ASSERT_TRUE(text) << path;
    for (const char* target : targets) {
      SCOPED_TRACE(path.filename().string() + " as " + target);
      Log::global().clear_history();
      EXPECT_NO_THROW(load(target, *text));
    }
  }
  for (const char* target : targets) {
    restore(target);
  }
}

// A scene object with a member of the wrong type and the line that reports it.
struct WrongMember {
  const char* name;
  const char* object;
  const char* logged;
};
TR_PRINT_CASE_BY_NAME(WrongMember)

class ContentFuzzWrongMemberTest : public ContentFuzzTest, public ::testing::WithParamInterface<WrongMember> {};

// The faults the mutants make, each reported in one line naming the file, the object
// and the member, with the rest of the scene built.
TEST_P(ContentFuzzWrongMemberTest, isReportedWithItsFileObjectAndMember) {
  const WrongMember& c = GetParam();
  Log::global().clear_history();
  load("scenes/menu/quit.json", std::string(R"({"objects": [)") + c.object + R"(, {"name": "After"}]})");
  EXPECT_TRUE(Log::global().contains(std::string("scenes/menu/quit.json: ") + c.logged));
  ASSERT_NE(game_->runtime()->active_scene(), nullptr);
  EXPECT_NE(game_->runtime()->active_scene()->find("After"), nullptr);
  restore("scenes/menu/quit.json");
}

INSTANTIATE_TEST_SUITE_P(
    Members, ContentFuzzWrongMemberTest,
    ::testing::Values(
        WrongMember{"a name that is a number", R"({"name": 5})", "object (unnamed): name: must be a string"},
        WrongMember{"a tag that is a list", R"({"name": "A", "tag": [1]})", "object A: tag: must be a string"},
        WrongMember{"active that is a word", R"({"name": "A", "active": "yes"})",
                    "object A: active: must be true or false"},
        WrongMember{"a layer too large", R"({"name": "A", "layer": 1e10})", "object A: layer: must be a whole number"},
        WrongMember{"a position with a word", R"({"name": "A", "position": [1, "x", 3]})",
                    "object A: position: must be [x, y, z]"},
        WrongMember{"children that are a number", R"({"name": "A", "children": 3})",
                    "object A: children: must be a list"},
        WrongMember{"a component type that is a number", R"({"name": "A", "components": [{"type": 7}]})",
                    "object A: a component: type: must be a string"},
        WrongMember{"enabled that is a number", R"({"name": "A", "components": [{"type": "Canvas", "enabled": 1}]})",
                    "object A: a component: enabled: must be true or false"},
        WrongMember{"a child's scale that is an object", R"({"name": "P", "children": [{"name": "C", "scale": {}}]})",
                    "object P/C: scale: must be [x, y, z]"}),
    test::CaseNamer{});

}  // namespace
}  // namespace tr
