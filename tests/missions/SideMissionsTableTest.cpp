/*
 * Checks the shipped side-mission table against the shipped city, and the table parser against
 * broken input. The suite loads city, levels and table once and shares them between its tests,
 * which only read them. Road spots are turned into flat ground areas, and these are compared with
 * buildings, junctions, level bays, parked cars, cameras, pickups and one another; further tests
 * measure the route between gates and the layout of the arenas. The parser tests need no city:
 * small helpers assemble JSON text, and each broken case must yield an error naming the place in
 * the table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "missions/SideMissions.h"
#include "platform/core/TextFile.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/GroundAreas.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ShippedCity.h"
#include "world/CityPlan.h"
#include "world/TrashLevels.h"

namespace tr::test {
namespace {

const std::filesystem::path kContent = TR_CONTENT_DIR;

// A zone as placed: what it is (for messages), its volume on the ground.
struct Zone {
  std::string name;
  Area area;
};

// The shipped city, level table and side-mission table.
class SideMissionsTableTest : public ::testing::Test {
 protected:
  // Runs once before the suite's tests. The order matters: city and plan point into shipped, the
  // bays are placed with the city and the truck, and a failed assertion returns before the later
  // pointers are set.
  static void SetUpTestSuite() {
    std::string error;
    shipped = load_shipped_city(kContent, error);
    ASSERT_TRUE(shipped) << error;
    city = &shipped->city;
    plan = &shipped->plan;
    bays = new std::vector<TrashBay>;
    for (const TrashBayEntry& level : shipped->levels.levels) {
      bays->push_back(place_trash_bay(*city, level, shipped->truck));
    }
    const auto text = read_text_file(kContent / "missions" / "side_missions.json");
    ASSERT_TRUE(text);
    const SideMissionTableResult parsed = parse_side_missions(*text, "side_missions.json");
    ASSERT_TRUE(parsed.table) << parsed.error;
    // The table is copied to the heap because the parse result is local to this function, while
    // the tests and the pointers from all_spots need it for the whole suite.
    table = new SideMissionTable(*parsed.table);
  }
  // Frees what the suite owns. The city and plan pointers own nothing, as they refer to members of
  // shipped, so they are not deleted.
  static void TearDownTestSuite() {
    shipped.reset();
    delete bays;
    delete table;
  }

  static Zone zone(const std::string& name, const RoadSpot& spot, float depth) {
    const RoadPose pose = place_road_spot(*city, spot, depth);
    // The zone is one unit narrower than the road, and the yaw turns it along the road. The height
    // of 1 is a filler, since the areas are compared on the ground.
    return {name, area_of(pose.centre, Vec3(pose.width - 1.0F, 1.0F, depth), pose.yaw)};
  }
  // Every zone of the table: start zones, gates, destruction start zones.
  static std::vector<Zone> all_zones() {
    // Names are spelled as paths into the table, such as checkpoint_missions[2].checkpoints[0], so
    // a failed check points straight at the entry to edit.
    std::vector<Zone> zones;
    for (std::size_t n = 0; n < table->checkpoint.size(); ++n) {
      const std::string m = "checkpoint_missions[" + std::to_string(n) + "]";
      zones.push_back(zone(m + ".start", table->checkpoint[n].start, kStartZoneDepth));
      for (std::size_t k = 0; k < table->checkpoint[n].checkpoints.size(); ++k) {
        zones.push_back(
            zone(m + ".checkpoints[" + std::to_string(k) + "]", table->checkpoint[n].checkpoints[k], kGateDepth));
      }
    }
    for (std::size_t n = 0; n < table->destruction.size(); ++n) {
      zones.push_back(
          zone("destruction_missions[" + std::to_string(n) + "].start", table->destruction[n].start, kStartZoneDepth));
    }
    return zones;
  }
  // Unlike all_zones this also returns the poses, which are spots on a road but have no zone. The
  // pointers refer to entries of the shared table, so they stay valid as long as it is neither
  // changed nor deleted.
  static std::vector<const RoadSpot*> all_spots() {
    std::vector<const RoadSpot*> spots;
    for (const CheckpointMissionEntry& m : table->checkpoint) {
      spots.push_back(&m.start);
      spots.push_back(&m.pose);
      for (const RoadSpot& g : m.checkpoints) {
        spots.push_back(&g);
      }
    }
    for (const DestructionMissionEntry& d : table->destruction) {
      spots.push_back(&d.start);
    }
    return spots;
  }

  static std::optional<ShippedCity> shipped;
  static const CityLayout* city;
  static const CityPlan* plan;
  static std::vector<TrashBay>* bays;
  static SideMissionTable* table;
};
std::optional<ShippedCity> SideMissionsTableTest::shipped;
const CityLayout* SideMissionsTableTest::city = nullptr;
const CityPlan* SideMissionsTableTest::plan = nullptr;
std::vector<TrashBay>* SideMissionsTableTest::bays = nullptr;
SideMissionTable* SideMissionsTableTest::table = nullptr;

TEST_F(SideMissionsTableTest, theCityOffersShortAndLongRunsAndAtLeastThreeArenas) {
  ASSERT_GE(table->checkpoint.size(), 6U);
  std::vector<std::size_t> lengths;
  for (const CheckpointMissionEntry& m : table->checkpoint) {
    lengths.push_back(m.checkpoints.size());
  }
  // The assertion on the mission count guarantees that lengths is not empty, so dereferencing the
  // iterator is valid. The shortest run must have exactly three checkpoints, while the longest has
  // a lower bound only.
  EXPECT_EQ(*std::min_element(lengths.begin(), lengths.end()), 3U);
  EXPECT_GE(*std::max_element(lengths.begin(), lengths.end()), 10U);
  EXPECT_GE(table->destruction.size(), 3U);
}

TEST_F(SideMissionsTableTest, everyZoneIsOnTheAsphaltOfARoadClearOfItsJunctions) {
  for (const RoadSpot* spot : all_spots()) {
    SCOPED_TRACE(std::to_string(spot->i) + " " + std::to_string(spot->j) + " " + spot->heading);
    // A fatal assertion, so that the test stops here instead of placing zones on a road that does
    // not exist.
    ASSERT_TRUE(has_trash_bay_road(*city, spot->i, spot->j, spot->heading));
  }
  std::vector<Area> solid;  // trunks, poles, buildings: what a vehicle would hit
  for (const CityPiece& piece : plan->pieces) {
    // Only box colliders are gathered; pieces with another kind of collider do not count as
    // obstacles here.
    if (piece.collider == CityCollider::Box) {
      solid.push_back(area_of(piece.position, piece.scale, piece.yaw));
    }
  }
  const float clear = junction_clearance(*city);
  for (const Zone& z : all_zones()) {
    SCOPED_TRACE(z.name);
    // Pavements are Box pieces too: a zone on the asphalt touches none of them.
    for (const Area& s : solid) {
      EXPECT_FALSE(z.area.overlaps(s)) << "stands on a block, a building, a tree or a pole";
    }
    // Every corner is off the junctions' boxes and their crossings.
    for (const Vec2& corner :
         {z.area.min, z.area.max, Vec2(z.area.min.x, z.area.max.y), Vec2(z.area.max.x, z.area.min.y)}) {
      // Finds the nearest junction by dividing by the pitch and shifting by half the grid, as the
      // city is centred on the origin. With a pitch of 100 and 6 columns, a corner at x = 130
      // gives 1.3 + 3 = 4.3, which rounds to 4.
      const int i = static_cast<int>(std::lround(corner.x / city->pitch() + city->columns * 0.5F));
      const int j = static_cast<int>(std::lround(corner.y / city->pitch() + city->rows * 0.5F));
      const Vec3 junction = city->junction(i, j);
      // A corner is in the junction's box only when it is close on both axes. Being close on one
      // axis alone is normal, because a road runs through the line of its junctions.
      EXPECT_FALSE(std::abs(corner.x - junction.x) < clear && std::abs(corner.y - junction.z) < clear);
    }
  }
}

TEST_F(SideMissionsTableTest, noZoneOverlapsALevelBayItsParkedCarsASpeedCameraAPickupOrAnotherZone) {
  std::vector<Area> taken;
  // Half extents, so they are doubled below wherever a full footprint is needed.
  const Vec3 truck = description_for(VehicleKind::Truck).chassis_half_extents;
  for (const TrashBay& b : *bays) {
    taken.push_back(area_of(b.centre, b.volume, b.yaw));
    for (const Vec3& car : b.parked) {
      // The bay's yaw is used for its parked cars as well, and the half extents are doubled to a
      // full size.
      taken.push_back(area_of(car, kParkedCarHalfExtents * 2.0F, b.yaw));
    }
  }
  const std::vector<Zone> zones = all_zones();
  for (std::size_t a = 0; a < zones.size(); ++a) {
    SCOPED_TRACE(zones[a].name);
    for (const Area& t : taken) {
      EXPECT_FALSE(zones[a].area.overlaps(t, 1.0F)) << "overlaps a level's bay or parked car";
    }
    // Starting at a + 1 tests each pair once and keeps a zone from being compared with itself.
    for (std::size_t b = a + 1; b < zones.size(); ++b) {
      EXPECT_FALSE(zones[a].area.overlaps(zones[b].area, 2.0F)) << "overlaps " << zones[b].name;
    }
  }
  // Speed cameras and pickups: whatever the gameplay scene places under those groups.
  std::vector<Vec3> things;
  // The scene file is read as plain JSON, so no scene has to be built to learn where its objects
  // stand.
  const auto gameplay = nlohmann::json::parse(*read_text_file(kContent / "scenes" / "Gameplay.json"));
  for (const auto& root : gameplay["objects"]) {
    for (const auto& group : root.value("children", nlohmann::json::array())) {
      const std::string name = group.value("name", "");
      // The groups are looked for among the direct children of the root objects. If they are
      // renamed or nested deeper, nothing is collected and the distance check below passes without
      // testing anything.
      if (name == "SpeedCameras" || name == "Items") {
        collect_positions(group.value("children", nlohmann::json::array()), Vec3(0.0F), things);
      }
    }
  }
  for (const Zone& z : zones) {
    for (const Vec3& t : things) {
      const Vec2 p(t.x, t.z);
      // Distance from a point to a rectangle: on each axis the amount by which the point lies
      // outside, or 0 within. For an area from (0, 0) to (10, 4) and a point at (13, 8) this is
      // (3, 4), of length 5, which is too near.
      const Vec2 d = glm::max(glm::max(z.area.min - p, p - z.area.max), Vec2(0.0F));
      EXPECT_GT(glm::length(d), 6.0F) << z.name << " is near a speed camera or pickup at " << t.x << " " << t.z;
    }
  }
  // Free driving starts in none of them, and no mission starts its vehicle in a bay.
  const Area spawn = area_of(plan->start_position, truck * 2.0F, plan->start_heading);
  for (const Zone& z : zones) {
    EXPECT_FALSE(z.area.overlaps(spawn, 2.0F)) << z.name << " holds the player's spawn";
  }
  for (std::size_t n = 0; n < table->checkpoint.size(); ++n) {
    const RoadPose pose = place_road_spot(*city, table->checkpoint[n].pose, kStartZoneDepth);
    // Poses are not among the zones, so the vehicle's footprint is tested against the bays and
    // parked cars separately. It stands on the lane, not on the middle of the road.
    const Area footprint = area_of(pose.lane, truck * 2.0F, pose.yaw);
    for (const Area& t : taken) {
      EXPECT_FALSE(footprint.overlaps(t)) << "checkpoint_missions[" << n << "].pose stands in a bay";
    }
  }
}

TEST_F(SideMissionsTableTest, everyCheckpointChainIsDrivenInOrderAlongTheLanes) {
  for (std::size_t n = 0; n < table->checkpoint.size(); ++n) {
    const CheckpointMissionEntry& m = table->checkpoint[n];
    // The first leg begins where the mission puts the vehicle, not at the zone that starts the
    // mission.
    RoadPose from = place_road_spot(*city, m.pose, kStartZoneDepth);
    for (std::size_t k = 0; k < m.checkpoints.size(); ++k) {
      SCOPED_TRACE("checkpoint_missions[" + std::to_string(n) + "] to checkpoint " + std::to_string(k));
      const RoadPose gate = place_road_spot(*city, m.checkpoints[k], kGateDepth);
      const std::vector<Vec3> leg = lane_route(*plan, from.lane, from.direction, gate.lane, gate.direction);
      ASSERT_GE(leg.size(), 2U);
      // The next gate is met along the streets without a detour round the city: at
      // most a junction's turn off the straight line's city-block distance.
      const Vec3 d = gate.lane - from.lane;
      // With a pitch of 100 and gates 200 apart in x and 100 in z, the route may be at most 300 +
      // 150 = 450 long.
      EXPECT_LE(route_length(leg), std::abs(d.x) + std::abs(d.z) + city->pitch() * 1.5F);
      // The next leg leaves from this gate in its direction of travel, so a gate facing the wrong
      // way shows up as a long route.
      from = gate;
    }
  }
}

TEST_F(SideMissionsTableTest, everyArenaIsALotFilledWithBodiesThatStandApartAndClearOfTheStart) {
  const Vec3 truck = description_for(VehicleKind::Truck).chassis_half_extents;
  for (std::size_t n = 0; n < table->destruction.size(); ++n) {
    SCOPED_TRACE("destruction_missions[" + std::to_string(n) + "]");
    const DestructionMissionEntry& mission = table->destruction[n];
    const BlockKind kind = city->block(mission.column, mission.row);
    EXPECT_TRUE(kind == BlockKind::Parking || kind == BlockKind::Empty) << "not a lot";
    const Arena arena = place_arena(*city, mission);
    // The lot is the square reaching half_inner from the arena's centre on both axes.
    const Area lot{Vec2(arena.centre.x, arena.centre.z) - Vec2(arena.half_inner),
                   Vec2(arena.centre.x, arena.centre.z) + Vec2(arena.half_inner)};
    const Area start = area_of(arena.start, truck * 2.0F, arena.start_yaw);
    EXPECT_TRUE(start.inside(lot));
    EXPECT_GE(arena.bodies.size(), 40U);
    for (std::size_t a = 0; a < arena.bodies.size(); ++a) {
      const ArenaBody& body = arena.bodies[a];
      const Area at = area_of(body.centre, body.size, body.yaw);
      EXPECT_TRUE(at.inside(lot)) << "body " << a << " is off the lot";
      EXPECT_FALSE(at.overlaps(start, 3.0F)) << "body " << a << " is in the vehicle's way at the start";
      // The underside of a body may not be below the lot's surface; the small tolerance absorbs
      // rounding. A body of height 1 whose centre is 0.5 above the surface just passes.
      EXPECT_GE(body.centre.y - body.size.y * 0.5F, kLotSurface - 1e-4F);
      for (std::size_t b = a + 1; b < arena.bodies.size(); ++b) {
        const ArenaBody& other = arena.bodies[b];
        // Bodies may share ground when one is above the other. Two bodies of height 1 with centres
        // 1 apart count as stacked, since 1 >= (1 + 1) * 0.5; at 0.9 apart they do not and must be
        // clear of each other in plan.
        const bool stacked = std::abs(body.centre.y - other.centre.y) >= (body.size.y + other.size.y) * 0.5F;
        // The negative margin lets neighbours touch or overlap by a hair, as bodies set side by
        // side do after rounding.
        EXPECT_FALSE(!stacked && at.overlaps(area_of(other.centre, other.size, other.yaw), -0.01F))
            << "bodies " << a << " and " << b << " overlap";
      }
    }
  }
}

// The pieces broken tables are made of: a road spot, a one-checkpoint mission, a whole
// table and an arena on a lot.
std::string spot() { return R"({"road": [1, 0, "E"], "at": 0.5})"; }
// One spot serves as start, pose and sole gate. The parser accepts that, because it does not ask
// for the spots to differ.
std::string checkpoint() {
  return R"({"start": )" + spot() + R"(, "pose": )" + spot() + R"(, "checkpoints": [)" + spot() + "]}";
}
// Takes the inside of each list, so an empty string gives an empty list and several missions are
// joined by commas in the argument.
std::string doc(const std::string& checkpoints, const std::string& destruction) {
  return R"({"format": 1, "checkpoint_missions": [)" + checkpoints + R"(], "destruction_missions": [)" + destruction +
         "]}";
}
// The lot can be replaced so that a case can break it while the rest of the arena stays valid.
std::string arena(const std::string& props, const std::string& lot = "[4, 1]") {
  return R"({"start": )" + spot() + R"(, "lot": )" + lot + R"(, "entry": "S", "props": [)" + props + "]}";
}

// A broken side-mission table and the start of the error it must give (after "t.json: ").
struct BrokenMissions {
  const char* name;
  // A std::string, unlike the other fields, because most cases put their text together from the
  // helpers at run time.
  std::string text;
  const char* error;
};
TR_PRINT_CASE_BY_NAME(BrokenMissions)

class SideMissionTableParseTest : public ::testing::TestWithParam<BrokenMissions> {};

TEST_P(SideMissionTableParseTest, aBrokenTableSaysWhereAndWhy) {
  const BrokenMissions& c = GetParam();
  const SideMissionTableResult r = parse_side_missions(c.text, "t.json");
  EXPECT_FALSE(r.table);
  // Searches for the expected text instead of comparing whole messages, so the wording after it
  // can change without breaking the case.
  EXPECT_NE(r.error.find(std::string("t.json: ") + c.error), std::string::npos) << r.error;
}

// Cases that break a start also leave out later fields, so they hold only while the start is
// reported first. Cases about an arena use a valid checkpoint mission, so that the error can come
// from the destruction list alone.
INSTANTIATE_TEST_SUITE_P(
    BrokenTables, SideMissionTableParseTest,
    ::testing::Values(
        BrokenMissions{"unclosed", "[", "not a JSON object"},
        BrokenMissions{"another format", R"({"format": 2})", "format: must be 1"},
        BrokenMissions{"no checkpoint missions", R"({"format": 1, "destruction_missions": []})",
                       "checkpoint_missions: must be a list"},
        BrokenMissions{"no start", doc(R"({"pose": )" + spot() + "}", ""), "checkpoint_missions[0].start: missing"},
        BrokenMissions{"a start road without a heading", doc(R"({"start": {"road": [1, 0], "at": 0.5}})", ""),
                       "checkpoint_missions[0].start.road"},
        BrokenMissions{"a start road with an unknown heading",
                       doc(R"({"start": {"road": [1, 0, "Q"], "at": 0.5}})", ""), "checkpoint_missions[0].start.road"},
        BrokenMissions{"a start past the road's end", doc(R"({"start": {"road": [1, 0, "N"], "at": 2}})", ""),
                       "checkpoint_missions[0].start.at: must be a number"},
        BrokenMissions{"no checkpoints",
                       doc(R"({"start": )" + spot() + R"(, "pose": )" + spot() + R"(, "checkpoints": []})", ""),
                       "checkpoint_missions[0].checkpoints: must be a list of at least one"},
        BrokenMissions{"a negative road in the second mission's second checkpoint",
                       doc(checkpoint() + R"(, {"start": )" + spot() + R"(, "pose": )" + spot() +
                               R"(, "checkpoints": [)" + spot() + R"(, {"road": [-1, 0, "N"], "at": 0}]})",
                           ""),
                       "checkpoint_missions[1].checkpoints[1].road"},
        BrokenMissions{"crates nine layers high",
                       doc(checkpoint(), arena(R"({"kind": "crates", "at": [0, 0], "size": [2, 2, 9]})")),
                       "destruction_missions[0].props[0].size.layers"},
        BrokenMissions{"an unknown kind of prop", doc(checkpoint(), arena(R"({"kind": "rocks", "at": [0, 0]})")),
                       "destruction_missions[0].props[0].kind"},
        BrokenMissions{"a fence too short",
                       doc(checkpoint(), arena(R"({"kind": "fence", "from": [0, 0], "to": [0, 0.5], "layers": 1})")),
                       "destruction_missions[0].props[0].to"},
        BrokenMissions{"barrels off the lot",
                       doc(checkpoint(), arena(R"({"kind": "barrels", "at": [0, 500], "count": 3})")),
                       "destruction_missions[0].props[0].at"},
        BrokenMissions{"cones without a count",
                       doc(checkpoint(), arena(R"({"kind": "cones", "from": [0, 0], "to": [5, 0]})")),
                       "destruction_missions[0].props[0].count: missing"},
        BrokenMissions{"a lot of one number",
                       doc(checkpoint(), arena(R"({"kind": "barrels", "at": [0, 0], "count": 3})", "[4]")),
                       "destruction_missions[0].lot"},
        BrokenMissions{"an arena without props", doc(checkpoint(), arena("")),
                       "destruction_missions[0].props: must be a list of at least one"}),
    CaseNamer{});

// The pieces the broken tables are made of do make a table when nothing is broken.
TEST(SideMissionTableParseTest, theSameTableWithNothingBrokenParses) {
  // Without this check a mistake in the helpers could make the cases above fail to parse for the
  // wrong reason.
  EXPECT_TRUE(
      parse_side_missions(doc(checkpoint(), arena(R"({"kind": "barrels", "at": [0, 0], "count": 3})")), "t.json")
          .table);
}

}  // namespace
}  // namespace tr::test
