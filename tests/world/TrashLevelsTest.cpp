/*
 * Checks the shipped level table against the shipped city, then feeds broken tables to the parser.
 * The suite loads city, plan, table and truck size once and shares them; bay(n) places a level's
 * bay from them, route(n) follows the lanes from the start to that bay, and footprint gives the
 * ground the truck covers there. On these the tests check that the truck stands on its road, that
 * routes grow longer, that margins shrink and that nothing overlaps. A change to the city, the
 * truck or the table can therefore fail any of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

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
// The tests index the table with this count, and the averages over tens of levels assume sixty, so
// a table of another length needs both changed.
constexpr std::size_t kLevelCount = 60;
constexpr float kMinimumMargin = 0.4F;

// The shipped city and level table, with every bay placed for the garbage truck.
class TrashLevelsTest : public ::testing::Test {
 protected:
  // The pointers lead into the optional, so they are taken after it is filled and hold until
  // TearDownTestSuite resets it. The assertion returns before a failed load could be dereferenced.
  static void SetUpTestSuite() {
    std::string error;
    shipped = load_shipped_city(kContent, error);
    ASSERT_TRUE(shipped) << error;
    city = &shipped->city;
    plan = &shipped->plan;
    table = &shipped->levels;
    truck = &shipped->truck;
  }
  static void TearDownTestSuite() { shipped.reset(); }
  static TrashBay bay(std::size_t n) { return place_trash_bay(*city, table->levels[n], *truck); }
  static std::vector<Vec3> route(std::size_t n) {
    // A heading of 0 degrees gives (0, 0, 1), along +z, and 90 gives (1, 0, 0), along +x.
    const float heading = glm::radians(plan->start_heading);
    return trash_bay_route(*plan, plan->start_position, Vec3(std::sin(heading), 0.0F, std::cos(heading)), bay(n));
  }
  // The truck's size is stored as half extents, while area_of takes full sizes, hence the
  // doubling.
  static Area footprint(const TrashBay& b) { return area_of(b.centre, *truck * 2.0F, b.yaw); }

  static std::optional<ShippedCity> shipped;
  static const CityLayout* city;
  static const CityPlan* plan;
  static const TrashLevelTable* table;
  static const Vec3* truck;
};
std::optional<ShippedCity> TrashLevelsTest::shipped;
const CityLayout* TrashLevelsTest::city = nullptr;
const CityPlan* TrashLevelsTest::plan = nullptr;
const TrashLevelTable* TrashLevelsTest::table = nullptr;
const Vec3* TrashLevelsTest::truck = nullptr;

TEST_F(TrashLevelsTest, thereIsABayForEveryLevelOnARoadOfTheCity) {
  ASSERT_EQ(table->levels.size(), kLevelCount);
  const float half_road = city->road_width * 0.5F;
  for (std::size_t n = 0; n < kLevelCount; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    const TrashBayEntry& entry = table->levels[n];
    ASSERT_TRUE(has_trash_bay_road(*city, entry.i, entry.j, entry.heading));
    // The truck stands on asphalt: inside its road's width, clear of the crossings.
    const Area truck_area = footprint(bay(n));
    const Vec3 from = city->junction(entry.i, entry.j);
    // North and south roads run along z, so x measures across them; for the others it is the
    // reverse. An Area is flat, and its y holds the world's z.
    const bool north_south = entry.heading == 'N' || entry.heading == 'S';
    const float across_min = north_south ? truck_area.min.x - from.x : truck_area.min.y - from.z;
    const float across_max = north_south ? truck_area.max.x - from.x : truck_area.max.y - from.z;
    EXPECT_GE(across_min, -half_road);
    EXPECT_LE(across_max, half_road);
    const float along_min = north_south ? std::min(truck_area.min.y - from.z, from.z - truck_area.max.y)
                                        : std::min(truck_area.min.x - from.x, from.x - truck_area.max.x);
    (void)along_min;
    for (const Vec2& corner : {truck_area.min, truck_area.max}) {
      // Turns a position back into the index of the closest junction on a grid centred on the
      // origin. With 8 columns and a pitch of 100, x = 130 gives 1.3 + 4 = 5.3, so column 5. Each
      // corner looks up its own junction, so both ends of the truck are kept clear of the crossing
      // nearest to them.
      const Vec2 nearest_junction(std::round(corner.x / city->pitch() + city->columns * 0.5F),
                                  std::round(corner.y / city->pitch() + city->rows * 0.5F));
      const Vec3 j = city->junction(static_cast<int>(nearest_junction.x), static_cast<int>(nearest_junction.y));
      // Off the junction's box and its crossings.
      const float along = north_south ? std::abs(corner.y - j.z) : std::abs(corner.x - j.x);
      EXPECT_GT(along, half_road + 3.4F);
    }
  }
}

TEST_F(TrashLevelsTest, everyBayIsReachedAlongTheLanesAndTheFirstIsAShortStraightDrive) {
  std::vector<float> lengths;
  for (std::size_t n = 0; n < kLevelCount; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    const std::vector<Vec3> r = route(n);
    ASSERT_GE(r.size(), 2U);
    EXPECT_LT(glm::distance(r.back(), bay(n).centre), 1e-3F);
    lengths.push_back(route_length(r));
  }
  // Level 0: straight ahead from the start, a few hundred metres at most.
  const std::vector<Vec3> first = route(0);
  EXPECT_LT(lengths[0], 120.0F);
  for (const Vec3& p : first) {
    // The sideways limit on x works because the start faces along z; with another start heading
    // this check would need the other axis.
    EXPECT_NEAR(p.x, plan->start_position.x, 3.5F);
  }
  // Farther on the whole as the levels go: each tenth of the table drives farther
  // than the one before it on average.
  for (std::size_t tenth = 1; tenth < 6; ++tenth) {
    auto mean = [&](std::size_t t) {
      float sum = 0.0F;
      for (std::size_t n = t * 10; n < t * 10 + 10; ++n) {
        sum += lengths[n];
      }
      return sum / 10.0F;
    };
    EXPECT_GT(mean(tenth), mean(tenth - 1)) << "levels " << tenth * 10 << "..";
  }
}

TEST_F(TrashLevelsTest, theVolumeFitsTheTruckWithAMarginThatShrinksButNeverBelowTheMinimum) {
  for (std::size_t n = 0; n < kLevelCount; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    const TrashBay b = bay(n);
    const float margin = table->levels[n].margin;
    EXPECT_GE(margin, kMinimumMargin);
    // The margin is added on both sides: a half width of 1.25 with a margin of 0.4 gives a volume
    // 3.3 wide. The width must match exactly, while the length may be larger than the truck and
    // margin need.
    EXPECT_NEAR(b.volume.x, 2.0F * (truck->x + margin), 1e-4F);
    EXPECT_GE(b.volume.z, 2.0F * (truck->z + margin));
    if (n > 0) {
      EXPECT_LE(margin, table->levels[n - 1].margin);
    }
  }
  // Neighbouring levels may share a margin, so this is what fails a table whose margin stays the
  // same throughout.
  EXPECT_LT(table->levels.back().margin, table->levels.front().margin);
}

TEST_F(TrashLevelsTest, noBayOrParkedCarStandsInABuildingATreeAnotherBayOrTheCitysZones) {
  std::vector<Area> solid;  // buildings, trunks, poles: what a truck would hit
  std::vector<Area> buildings;
  for (const CityPiece& piece : plan->pieces) {
    if (piece.collider != CityCollider::Box || piece.name == "Pavement") {
      continue;
    }
    const Area a = area_of(piece.position, piece.scale, piece.yaw);
    solid.push_back(a);
    if (piece.name == "Building") {
      buildings.push_back(a);
    }
  }
  // Side-mission zones, checkpoints, pickups and speed cameras: whatever the gameplay
  // scene places under those groups.
  std::vector<Vec3> zones;
  const auto missions = nlohmann::json::parse(*read_text_file(kContent / "scenes" / "gameplay" / "missions.json"));
  collect_positions(missions["objects"], Vec3(0.0F), zones);
  const auto gameplay = nlohmann::json::parse(*read_text_file(kContent / "scenes" / "Gameplay.json"));
  for (const auto& root : gameplay["objects"]) {
    // A root without children yields an empty array here and is passed over instead of throwing.
    for (const auto& group : root.value("children", nlohmann::json::array())) {
      const std::string name = group.value("name", "");
      if (name == "MissionTriggers" || name == "SpeedCameras" || name == "Items") {
        collect_positions(group.value("children", nlohmann::json::array()), Vec3(0.0F), zones);
      }
    }
  }
  // Holds the bays and parked cars of the levels handled so far. A level is compared with them
  // first and added afterwards, so it does not collide with itself and each pair of levels is
  // tested once.
  std::vector<Area> placed;
  for (std::size_t n = 0; n < kLevelCount; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    const TrashBay b = bay(n);
    const Area volume = area_of(b.centre, b.volume, b.yaw);
    const Area truck_area = footprint(b);
    for (const Area& s : solid) {
      // The truck itself keeps 0.3 from anything solid. The larger volume has to miss buildings
      // alone, so a tree or pole may stand inside its edge.
      EXPECT_FALSE(truck_area.overlaps(s, 0.3F));
    }
    for (const Area& s : buildings) {
      EXPECT_FALSE(volume.overlaps(s));
    }
    for (const Vec3& z : zones) {
      EXPECT_GT(volume.distance_to(Vec2(z.x, z.z)), 6.0F) << "a zone at " << z.x << " " << z.z;
    }
    std::vector<Area> mine{volume};
    for (const Vec3& car : b.parked) {
      const Area car_area = area_of(car, kParkedCarHalfExtents * 2.0F, b.yaw);
      EXPECT_FALSE(car_area.overlaps(volume));
      for (const Area& s : solid) {
        EXPECT_FALSE(car_area.overlaps(s, 0.1F));
      }
      mine.push_back(car_area);
    }
    for (const Area& other : placed) {
      for (const Area& a : mine) {
        EXPECT_FALSE(a.overlaps(other, 1.0F)) << "overlaps an earlier level's bay or car";
      }
    }
    placed.insert(placed.end(), mine.begin(), mine.end());
  }
}

// A broken level table and the start of the error it must give (after "t.json: ").
struct BrokenLevels {
  const char* name;
  const char* text;
  // Path of the faulty field and, in some cases, the reason; the message may go on after it.
  const char* error;
};
TR_PRINT_CASE_BY_NAME(BrokenLevels)

class TrashLevelTableParseTest : public ::testing::TestWithParam<BrokenLevels> {};

TEST_P(TrashLevelTableParseTest, aBrokenTableSaysWhereAndWhy) {
  const BrokenLevels& c = GetParam();
  const TrashLevelTableResult r = parse_trash_levels(c.text, "t.json");
  EXPECT_FALSE(r.table);
  EXPECT_NE(r.error.find(std::string("t.json: ") + c.error), std::string::npos) << r.error;
}

// From the missing heading onwards, each table holds one level with a single fault, so the error
// has to name that field. A margin of 0.3 is below the minimum of 0.4 and is refused by the
// field's own check. 1e999 does not fit a double, so the JSON library rejects the text while
// reading it, and the message is the one for unreadable JSON instead of levels[0].margin.
INSTANTIATE_TEST_SUITE_P(
    BrokenTables, TrashLevelTableParseTest,
    ::testing::Values(
        BrokenLevels{"unclosed", "{", "not a JSON object"},
        BrokenLevels{"another format", R"({"format": 2, "levels": []})", "format: must be 1"},
        BrokenLevels{"no levels", R"({"format": 1, "levels": []})", "levels: must be a list of at least one level"},
        BrokenLevels{"a level that is a number", R"({"format": 1, "levels": [7]})", "levels[0]: must be an object"},
        BrokenLevels{"a road without a heading",
                     R"({"format": 1, "levels": [{"road": [1, 1], "side": "right", "at": 0.5, "margin": 1}]})",
                     "levels[0].road"},
        BrokenLevels{"an unknown heading",
                     R"({"format": 1, "levels": [{"road": [1, 1, "Q"], "side": "right", "at": 0.5, "margin": 1}]})",
                     "levels[0].road"},
        BrokenLevels{"a negative road",
                     R"({"format": 1, "levels": [{"road": [-1, 1, "N"], "side": "right", "at": 0.5, "margin": 1}]})",
                     "levels[0].road"},
        BrokenLevels{"an unknown side",
                     R"({"format": 1, "levels": [{"road": [1, 1, "N"], "side": "up", "at": 0.5, "margin": 1}]})",
                     "levels[0].side"},
        BrokenLevels{"a spot past the road's end",
                     R"({"format": 1, "levels": [{"road": [1, 1, "N"], "side": "left", "at": 1.5, "margin": 1}]})",
                     "levels[0].at"},
        BrokenLevels{"a margin below the minimum",
                     R"({"format": 1, "levels": [{"road": [1, 1, "N"], "side": "left", "at": 0.5, "margin": 0.3}]})",
                     "levels[0].margin"},
        BrokenLevels{"a margin out of range",
                     R"({"format": 1, "levels": [{"road": [1, 1, "N"], "side": "left", "at": 0.5, "margin": 1e999}]})",
                     "not a JSON object"},
        BrokenLevels{"no margin", R"({"format": 1, "levels": [{"road": [1, 1, "N"], "side": "left", "at": 0.5}]})",
                     "levels[0].margin: missing"},
        BrokenLevels{
            "parked cars that are a number",
            R"({"format": 1, "levels": [{"road": [1, 1, "N"], "side": "left", "at": 0.5, "margin": 1, "parked": 3}]})",
            "levels[0].parked"},
        BrokenLevels{
            "reversed that is a number",
            R"({"format": 1, "levels": [{"road": [1, 1, "N"], "side": "left", "at": 0.5, "margin": 1, "reversed": 1}]})",
            "levels[0].reversed"}),
    CaseNamer{});

}  // namespace
}  // namespace tr::test
