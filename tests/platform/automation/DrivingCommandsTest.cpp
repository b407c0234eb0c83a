/*
 * Feeds short driving scripts to a small physics scene and checks the truck, the dashboard and the
 * script's output. The fixture builds the scene and steps it before each test; run() then takes
 * the script text, returns whether it went through, and leaves its tallies in passed, failed and
 * errors and its messages in out. Meanwhile the trigger component on the parking lot's volume
 * records contacts and dashboard readings, so a test can tell what happened during a command that
 * runs many frames by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "platform/automation/Harness.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/Dashboard.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PhysicsTestRuntime.h"
#include "tests/support/ScriptRunner.h"

namespace tr::test {
namespace {

// A parking bay: counts the player's colliders entering, staying in and leaving its
// trigger volume, and notes what the dashboard shows and where the truck is meanwhile.
class Bay final : public ComponentOf<Bay> {
 public:
  // Script lines refer to the component by this name, before the @, as in Bay@Lot.
  static void describe(Describe<Bay>& d) { d.name("Bay"); }
  void on_trigger_enter(Collider& other) override {
    if (other.object().tag() == "Player") {
      ++entered;
      entered_at = other.object().position();
      note_speed();
    }
  }
  void on_trigger_stay(Collider& other) override {
    if (other.object().tag() == "Player") {
      ++stayed;
      note_speed();
    }
  }
  void on_trigger_exit(Collider& other) override {
    if (other.object().tag() == "Player") {
      ++exited;
    }
  }
  // Needs a live Dashboard, which the fixture adds before any frame runs. Enter and stay both call
  // this and exit does not, so slowest and fastest cover only readings taken in the volume. Equal
  // values mean the shown speed never changed there.
  void note_speed() {
    const std::int32_t shown = Dashboard::instance->speed();
    slowest = std::min(slowest, shown);
    fastest = std::max(fastest, shown);
  }
  int entered = 0;
  int stayed = 0;
  int exited = 0;
  Vec3 entered_at{0.0F};
  // Starts above, and fastest below, any speed these tests use, so the first reading replaces
  // both: a first 40 gives min(1000, 40) = 40 and max(-1, 40) = 40.
  std::int32_t slowest = 1000;
  std::int32_t fastest = -1;
};

// A street with the player's truck, its dashboard, a parking lot turned a quarter right
// and a sign with no trigger volume.
class DrivingCommandsTest : public ::testing::Test, public PhysicsTestRuntime, public ScriptRunner {
 protected:
  DrivingCommandsTest() : ScriptRunner(runtime, store) {
    runtime.types().add<Bay>();
    runtime.types().add<Text>();
    ground(400.0F, 400.0F);
    const VehicleDescription d = description_for(VehicleKind::Truck);
    truck = &object("Truck", Vec3(0.0F, 0.3F, 0.0F));
    truck->set_tag("Player");
    truck->add_component<RigidBody>().mass = float(d.mass);
    auto& chassis = truck->add_component<BoxCollider>();
    chassis.center = d.chassis_center;
    // Half extents run from the centre to a face while size spans the whole box, hence the
    // doubling.
    chassis.size = d.chassis_half_extents * 2.0F;
    truck->add_component<VehicleController>().is_player = true;
    SceneObject& speed = object("Speed");
    speed.add_component<Text>();
    speed.add_component<Dashboard>();
    // The bay's component on the lot, its volume (which gets the trigger calls) below.
    SceneObject& lot = object("Lot", Vec3(30.0F, 2.0F, 20.0F));
    lot.set_euler_angles(Vec3(0.0F, 90.0F, 0.0F));
    lot.add_component<Bay>();
    SceneObject& volume = lot.add_child("Volume");
    auto& box = volume.add_component<BoxCollider>();
    // The quarter turn lays the 10-unit depth along world X, so the volume spans x 25 to 35 and z
    // 18 to 22; with the lot at y = 2 it spans y 0 to 4. The drive-through test relies on 25 and
    // 35.
    box.size = Vec3(4.0F, 4.0F, 10.0F);
    box.is_trigger = true;
    bay = &volume.add_component<Bay>();
    // Gives the error cases a Bay that can be found by name but has no collider to drive into.
    object("Sign", Vec3(-30.0F, 0.0F, 0.0F)).add_component<Bay>();
    frames(10);
  }

  SceneObject* truck = nullptr;
  Bay* bay = nullptr;
};

TEST_F(DrivingCommandsTest, placePlayerSetsTheVehicleDownInTheVolumeAtRest) {
  // Sets the truck moving first, so the rest check passes only if the command clears the old
  // velocity.
  truck->get_component<RigidBody>()->set_velocity(Vec3(0.0F, 0.0F, 15.0F));
  ASSERT_TRUE(run("place-player Bay@Lot\nframes 60\nexpect speed 0\n")) << out.str();
  EXPECT_NEAR(truck->position().x, 30.0F, 0.05F);
  EXPECT_NEAR(truck->position().z, 20.0F, 0.05F);
  EXPECT_NEAR(truck->position().y, 0.0F, 0.3F) << "on the ground, not at the volume's centre";
  // A dot product above 0.999 allows the heading to be off by about 2.5 degrees.
  EXPECT_GT(glm::dot(truck->forward(), Vec3(1.0F, 0.0F, 0.0F)), 0.999F) << "upright, facing the bay's way";
  EXPECT_EQ(bay->entered, 1);
}

TEST_F(DrivingCommandsTest, speedShowsOnTheDashboardAtTheNextFrame) {
  EXPECT_TRUE(run("speed 72\nframes 1\nexpect speed 72\nexpect speed-at-least 70\nexpect speed-at-most 72\n"))
      << out.str();
  EXPECT_EQ(passed, 3);
  // No frame runs in this script, so both checks read the 72 left by the previous one. A failed
  // expectation does not end the script: both lines are counted, and numbering starts again at 1
  // for this run.
  EXPECT_FALSE(run("expect speed-at-least 90\nexpect speed-at-most 71\n"));
  EXPECT_EQ(failed, 2);
  EXPECT_NE(out.str().find("FAIL line 1: dashboard speed 72, expected at least 90"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("FAIL line 2: dashboard speed 72, expected at most 71"), std::string::npos) << out.str();
}

// The lot faces +X with its 10 m deep volume centred at x = 30, z = 20: the truck comes
// in along z = 20, heading +X, and the bay sees it enter, stay and leave at the speed.
TEST_F(DrivingCommandsTest, driveThroughPassesTheVolumeAtTheSpeedAndStops) {
  ASSERT_TRUE(run("drive-through Bay@Lot 40\n")) << out.str();
  EXPECT_EQ(bay->entered, 1);
  EXPECT_GT(bay->stayed, 0);
  EXPECT_EQ(bay->exited, 1) << "left the volume before the command returned";
  EXPECT_EQ(bay->slowest, 40);
  EXPECT_EQ(bay->fastest, 40);
  EXPECT_NEAR(bay->entered_at.z, 20.0F, 0.1F) << "on the approach line";
  // entered_at is the truck's own position, not the contact point. The front of the chassis
  // touches the near side at x = 25 while that position is still short of it.
  EXPECT_LT(bay->entered_at.x, 25.0F) << "from before the near side";
  EXPECT_GT(truck->position().x, 35.0F) << "past the far side";
  EXPECT_GT(glm::dot(truck->forward(), Vec3(1.0F, 0.0F, 0.0F)), 0.99F);
  EXPECT_LT(glm::length(truck->get_component<RigidBody>()->velocity()), 0.01F) << "released at rest";
  EXPECT_TRUE(run("frames 30\nexpect speed 0\n")) << out.str();

  // From inside the volume (place-player) it backs out to the approach and comes again.
  ASSERT_TRUE(run("place-player Bay@Lot\nframes 10\n")) << out.str();
  // Clears the readings from the first pass and from standing in the bay; otherwise fastest would
  // stay at 40. The reset comes before the command, so a reading taken while backing out would
  // count as well.
  bay->slowest = 1000;
  bay->fastest = -1;
  ASSERT_TRUE(run("drive-through Bay@Lot 25\n")) << out.str();
  // The counts run on from the first pass: one entry for that drive, one for place-player and one
  // for this drive. The exits are the first drive, the backing out and this drive.
  EXPECT_EQ(bay->entered, 3);
  EXPECT_EQ(bay->exited, 3);
  EXPECT_EQ(bay->slowest, 25);
  EXPECT_EQ(bay->fastest, 25);
}

// A teleport line and the way the vehicle then faces (or which way its roof points).
struct TeleportCase {
  const char* name;
  const char* line;
  Vec3 faces;
};
TR_PRINT_CASE_BY_NAME(TeleportCase)

class DrivingCommandsTeleportTest : public DrivingCommandsTest, public ::testing::WithParamInterface<TeleportCase> {};

// The lines give a height of 5, yet the truck must end near y = 0, so the point's height is not
// kept. Headings turn from +Z towards +X: 90 gives (1, 0, 0) and -90 gives (-1, 0, 0).
TEST_P(DrivingCommandsTeleportTest, teleportSetsTheVehicleDownAtRestFacingTheHeading) {
  const TeleportCase& c = GetParam();
  truck->get_component<RigidBody>()->set_velocity(Vec3(0.0F, 0.0F, 15.0F));
  ASSERT_TRUE(run(std::string(c.line) + "\nframes 60\nexpect speed-at-most 0\n")) << out.str();
  EXPECT_NEAR(truck->position().x, 10.0F, 0.05F);
  EXPECT_NEAR(truck->position().z, -20.0F, 0.05F);
  EXPECT_NEAR(truck->position().y, 0.0F, 0.3F) << "on the ground under the point";
  EXPECT_GT(glm::dot(truck->forward(), c.faces), 0.999F);
}

INSTANTIATE_TEST_SUITE_P(Headings, DrivingCommandsTeleportTest,
                         ::testing::Values(TeleportCase{"no heading", "teleport 10 5 -20", {0.0F, 0.0F, 1.0F}},
                                           TeleportCase{"heading 90", "teleport 10 5 -20 90", {1.0F, 0.0F, 0.0F}},
                                           TeleportCase{"heading 180", "teleport 10 5 -20 180", {0.0F, 0.0F, -1.0F}},
                                           TeleportCase{
                                               "heading minus 90", "teleport 10 5 -20 -90", {-1.0F, 0.0F, 0.0F}}),
                         CaseNamer{});

class DrivingCommandsRollTest : public DrivingCommandsTest, public ::testing::WithParamInterface<TeleportCase> {};

// Compares up() instead of forward() with `faces`. The bounds are wider than for an upright
// teleport because the truck may shift as it falls: 0.95 allows about 18 degrees of tilt, and x
// may move by 1.
TEST_P(DrivingCommandsRollTest, teleportWithARollDropsTheVehicleOntoItsSideOrRoof) {
  const TeleportCase& c = GetParam();
  ASSERT_TRUE(run(std::string(c.line) + "\nframes 120\n")) << out.str();
  EXPECT_GT(glm::dot(truck->up(), c.faces), 0.95F);
  EXPECT_NEAR(truck->position().x, 10.0F, 1.0F);
  EXPECT_LT(glm::length(truck->get_component<RigidBody>()->velocity()), 0.1F) << "fell and came to rest";
  EXPECT_LT(truck->position().y, 4.0F);
}

// Here `faces` is where the vehicle's roof points once it lies still.
INSTANTIATE_TEST_SUITE_P(Rolls, DrivingCommandsRollTest,
                         ::testing::Values(TeleportCase{"onto its side", "teleport 10 0 -20 0 90", {-1.0F, 0.0F, 0.0F}},
                                           TeleportCase{
                                               "onto its roof", "teleport 10 0 -20 90 180", {0.0F, -1.0F, 0.0F}}),
                         CaseNamer{});

// Nothing sets the axis again during the wait, so reaching 20 depends on the value 1 lasting
// across frames.
TEST_F(DrivingCommandsTest, axisHoldsUntilChanged) {
  ASSERT_TRUE(run("axis Vertical 1\nwait 3\nexpect speed-at-least 20\naxis Vertical 0\n")) << out.str();
  EXPECT_EQ(runtime.input().axis("Vertical"), 0.0F);
}

// A malformed or impossible driving line and what its error says.
struct BadLineCase {
  const char* line;
  const char* says;
};
[[maybe_unused]] inline void PrintTo(const BadLineCase& c, std::ostream* out) { *out << c.line; }

class DrivingCommandsBadLineTest : public DrivingCommandsTest, public ::testing::WithParamInterface<BadLineCase> {};

TEST_P(DrivingCommandsBadLineTest, badLinesAreErrors) {
  const BadLineCase& c = GetParam();
  // Empties the output so that position 0 is the first thing this run writes; rfind from 0 can
  // match only there, which makes it a starts-with check.
  out.str("");
  EXPECT_FALSE(run(std::string(c.line) + "\n"));
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(out.str().rfind("ERROR line 1: ", 0), 0U) << out.str();
  EXPECT_NE(out.str().find(c.says), std::string::npos) << out.str();
  // A rejected line must not have moved the truck into the bay.
  EXPECT_EQ(bay->entered, 0);
}

// Each case is named after its line ("driveThroughBayLotFast").
INSTANTIATE_TEST_SUITE_P(
    Lines, DrivingCommandsBadLineTest,
    ::testing::Values(BadLineCase{"speed fast", "speed takes a number of km/h"},
                      BadLineCase{"axis Vertical", "usage: axis NAME VALUE"},
                      BadLineCase{"axis Vertical up", "axis takes a number"},
                      BadLineCase{"place-player Nowhere", "Nowhere"},
                      BadLineCase{"place-player Bay@Sign", "Bay@Sign (Sign) has no live trigger volume"},
                      BadLineCase{"expect speed 4.5", "expected a whole number of km/h"},
                      BadLineCase{"expect speed-at-most", "usage: expect speed-at-most KMH"},
                      BadLineCase{"drive-through Bay@Lot", "usage: drive-through PATH KMH"},
                      BadLineCase{"drive-through Bay@Lot fast", "drive-through takes a speed above 0"},
                      BadLineCase{"drive-through Bay@Lot 0", "drive-through takes a speed above 0"},
                      BadLineCase{"drive-through Nowhere 30", "Nowhere"},
                      BadLineCase{"drive-through Bay@Sign 30", "Bay@Sign (Sign) has no live trigger volume"},
                      BadLineCase{"teleport 1 2", "usage: teleport X Y Z [HEADING_DEGREES [ROLL_DEGREES]]"},
                      BadLineCase{"teleport 1 2 north", "teleport takes numbers"}),
    [](const ::testing::TestParamInfo<BadLineCase>& info) { return case_name(info.param.line); });

TEST_F(DrivingCommandsTest, aFrozenVehicleIsNotDriven) {
  truck->get_component<RigidBody>()->set_kinematic(true);
  for (const char* frozen : {"speed 50", "drive-through Bay@Lot 30"}) {
    SCOPED_TRACE(frozen);
    // Cleared on each pass, so the second command cannot match the first one's message.
    out.str("");
    EXPECT_FALSE(run(std::string(frozen) + "\n"));
    EXPECT_NE(out.str().find("frozen"), std::string::npos) << out.str();
  }
  EXPECT_EQ(bay->entered, 0);
}

// A wall across the approach: the truck never gets through, and the command says so
// instead of driving on for ever.
TEST_F(DrivingCommandsTest, driveThroughGivesUpWhenTheVehicleIsStopped) {
  SceneObject& wall = object("Wall", Vec3(20.0F, 2.0F, 20.0F));
  // Fills x 19.5 to 20.5 and z 5 to 35, across the approach along z = 20 and short of the volume's
  // near side at x = 25. A stopped truck therefore never touches the volume, and entered stays 0.
  wall.add_component<BoxCollider>().size = Vec3(1.0F, 4.0F, 30.0F);
  EXPECT_FALSE(run("drive-through Bay@Lot 20\n"));
  EXPECT_EQ(errors, 1);
  EXPECT_NE(out.str().find("ERROR line 1: drive-through: the player vehicle did not get through Bay@Lot"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(bay->entered, 0);
}

}  // namespace
}  // namespace tr::test
