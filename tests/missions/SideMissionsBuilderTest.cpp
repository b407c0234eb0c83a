/*
 * Checks that a loaded scene turns a side-mission table into inactive mission objects with their
 * gates, arena bodies and start zones. One test loads the shipped gameplay scene and compares it
 * with positions worked out afresh from the table by the placing functions. The others write a
 * table to a temporary file, load a small scene around it and look at the mission holder and the
 * log. Holder, city and log are reached through global instances, so a scene has to be loaded
 * before the holder or the city is read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameTypes.h"
#include "gameplay/MissionsParent.h"
#include "missions/CheckPointMissionScript.h"
#include "missions/DestructionMissionScript.h"
#include "missions/DestructionStartTrigger.h"
#include "missions/MissionStartTrigger.h"
#include "missions/SideMissionsBuilder.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/TextFile.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/TestRuntime.h"
#include "world/CityBuilder.h"

namespace tr::test {
namespace {

const std::filesystem::path kContent = TR_CONTENT_DIR;

// The game's own types and content; scenes are the shipped gameplay scene or one made
// of the city, the zone templates and a builder reading a table of the test's own.
class SideMissionsBuilderTest : public ::testing::Test, public TestRuntime {
 protected:
  // Types and content are registered before a test body runs, because both ways of loading a scene
  // depend on them.
  SideMissionsBuilderTest() : TestRuntime(kContent) {
    register_game_types(runtime.types());
    register_game_content(runtime);
  }
  // The error_code overload keeps the removal from throwing in a destructor, also for the test
  // that never writes a table and leaves the path empty.
  ~SideMissionsBuilderTest() override {
    std::error_code ec;
    std::filesystem::remove(table_file_, ec);
  }

  // A scene of the city and a builder of `table` (the text of a table file).
  void build_with(const std::string& table) {
    table_file_ = std::filesystem::temp_directory_path() / ("side_missions_" + std::to_string(::getpid()) + ".json");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the scene load below reads the file.
    std::ofstream(table_file_) << table;
    // The recipe runs while the scene loads and takes table_file_ through this, so the path must
    // be set first and the fixture must outlive the load.
    runtime.register_scene(
        "Test", SceneRecipe{{"templates/side_missions.json"}, [this](SceneBuild& b) {
                              Scene& s = b.scene();
                              s.create_object("City").add_component<CityBuilder>().cityFile = "cities/eastfield.json";
                              SceneObject& zones = s.create_object("Zones");
                              auto& holder = s.create_object("Missions").add_component<MissionsParent>();
                              SceneObject& root = s.create_object("SideMissions");
                              auto& builder = root.add_component<SideMissionsBuilder>();
                              builder.missionsFile = table_file_.string();
                              builder.gateTemplate = s.find_template("CheckpointGate");
                              builder.startZoneTemplate = s.find_template("MissionStartZone");
                              builder.destructionZoneTemplate = s.find_template("DestructionZone");
                              builder.zonesParent = &zones;
                              builder.missionsRoot = &root;
                              builder.holder = &holder;
                            }});
    // Old messages are dropped so that the log checks in the tests can match only what this load
    // and later frames write.
    Log::global().clear_history();
    ASSERT_TRUE(runtime.load_scene_now("Test"));
    frames(2);
  }
  // Dereferences the global instance without a check, so call it only after a scene with a
  // MissionsParent is loaded.
  [[nodiscard]] MissionsParent& holder() const { return *MissionsParent::instance.get(); }

  std::filesystem::path table_file_;
};

TEST_F(SideMissionsBuilderTest, theGameplaySceneHoldsEveryMissionOfTheTableInactiveWithItsZones) {
  ASSERT_TRUE(runtime.load_scene_now("Gameplay"));
  frames(2);
  // The expectations come from the table itself, so missions can be added or moved in the content
  // without changing this test.
  const SideMissionTableResult table =
      parse_side_missions(*read_text_file(kContent / "missions" / "side_missions.json"), "side_missions.json");
  ASSERT_TRUE(table.table);
  const CityLayout& city = *CityBuilder::instance->layout();
  // The sizes are asserted because the loops below use the holder's index to read the table's
  // entries.
  ASSERT_EQ(holder().Missions.size(), table.table->checkpoint.size());
  ASSERT_EQ(holder().Destruction.size(), table.table->destruction.size());
  SceneObject* zones = runtime.active_scene()->find("World/MissionTriggers");
  ASSERT_NE(zones, nullptr);
  for (std::size_t n = 0; n < holder().Missions.size(); ++n) {
    SCOPED_TRACE("checkpoint mission " + std::to_string(n));
    const CheckpointMissionEntry& entry = table.table->checkpoint[n];
    SceneObject& mission = *holder().Missions[n];
    EXPECT_FALSE(mission.active_self());
    auto* script = mission.get_component<CheckPointMissionScript>();
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(script->Checkpoints.size(), entry.checkpoints.size());
    // The pose is placed with the start zone's depth, and the player is expected on the lane, 0.6
    // above it, facing along the road.
    const RoadPose pose = place_road_spot(city, entry.pose, kStartZoneDepth);
    EXPECT_LT(glm::distance(script->MissionStartPlayerTransform->position(), pose.lane + Vec3(0.0F, 0.6F, 0.0F)),
              1e-3F);
    EXPECT_LT(glm::distance(script->MissionStartPlayerTransform->forward(), pose.direction), 1e-4F);
    for (std::size_t k = 0; k < entry.checkpoints.size(); ++k) {
      SceneObject& gate = *script->Checkpoints[k];
      EXPECT_FALSE(gate.active_self());
      const auto* box = gate.get_component<BoxCollider>();
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(box->is_trigger);
      EXPECT_EQ(box->size, Vec3(city.road_width - 1.0F, kGateHeight, kGateDepth));
      EXPECT_LT(glm::distance(gate.position(), place_road_spot(city, entry.checkpoints[k], kGateDepth).centre), 1e-3F);
    }
    SceneObject* start = zones->find_child("CheckpointStart" + std::to_string(n));
    ASSERT_NE(start, nullptr);
    // The trigger names its mission by number, so CheckpointStart2 must carry 2, the place of its
    // mission in the holder's list.
    EXPECT_EQ(start->get_component<MissionStartTrigger>()->MissionIndex, static_cast<std::int32_t>(n));
  }
  for (std::size_t n = 0; n < holder().Destruction.size(); ++n) {
    SCOPED_TRACE("destruction mission " + std::to_string(n));
    SceneObject& mission = *holder().Destruction[n];
    EXPECT_FALSE(mission.active_self());
    ASSERT_NE(mission.get_component<DestructionMissionScript>(), nullptr);
    const Arena arena = place_arena(city, table.table->destruction[n]);
    // An exact count catches both a body that was not built and one built twice.
    EXPECT_EQ(mission.get_components_in_children<RigidBody>(true).size(), arena.bodies.size());
    SceneObject* start = zones->find_child("DestructionStart" + std::to_string(n));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->get_component<DestructionStartTrigger>()->missionIndex, static_cast<std::int32_t>(n));
  }
}

TEST_F(SideMissionsBuilderTest, aBrokenTableLeavesNoMissionsAndSaysWhy) {
  // The number 3 stands where a list is required, and that one error empties both kinds of
  // mission.
  build_with(R"({"format": 1, "checkpoint_missions": 3})");
  EXPECT_TRUE(holder().Missions.empty());
  EXPECT_TRUE(holder().Destruction.empty());
  EXPECT_TRUE(Log::global().contains("checkpoint_missions: must be a list; there are no side missions"));
}

TEST_F(SideMissionsBuilderTest, aMissionOffTheCityKeepsItsNumberWithAnEmptyObject) {
  // This spot is valid. Checkpoint mission 0 starts from road [6, 0, E], which does not exist,
  // while mission 1 uses the valid spot throughout; the destruction mission fails on its lot.
  const std::string spot = R"({"road": [1, 0, "E"], "at": 0.5})";
  build_with(R"({"format": 1, "checkpoint_missions": [
      {"start": {"road": [6, 0, "E"], "at": 0.5}, "pose": )" +
             spot + R"(, "checkpoints": [)" + spot + R"(]},
      {"start": )" +
             spot + R"(, "pose": )" + spot + R"(, "checkpoints": [)" + spot + R"(]}],
    "destruction_missions": [
      {"start": )" +
             spot + R"(, "lot": [0, 0], "entry": "S", "props": [{"kind": "barrels", "at": [0, 0], "count": 3}]}]})");
  // Two entries remain although the first cannot be placed. Dropping it would move mission 1 to
  // index 0 and break the numbers its start trigger relies on.
  ASSERT_EQ(holder().Missions.size(), 2U);
  EXPECT_EQ(holder().Missions[0]->get_component<CheckPointMissionScript>(), nullptr);
  EXPECT_NE(holder().Missions[1]->get_component<CheckPointMissionScript>(), nullptr);
  EXPECT_TRUE(Log::global().contains("checkpoint_missions[0].start: no road leaves that junction that way"));
  ASSERT_EQ(holder().Destruction.size(), 1U);
  EXPECT_EQ(holder().Destruction[0]->get_component<DestructionMissionScript>(), nullptr);
  EXPECT_TRUE(Log::global().contains("destruction_missions[0].lot: not a car park or an empty lot"));
  // Starting the empty mission changes nothing and breaks nothing.
  holder().Missions[0]->set_active(true);
  frames(2);
}

}  // namespace
}  // namespace tr::test
