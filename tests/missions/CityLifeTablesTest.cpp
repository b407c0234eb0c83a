/*
 * Checks the city's shipped side-mission, speed-camera and pickup tables against the city they are
 * placed in, then checks that the parsers refuse broken tables. The first fixture loads the city
 * and parses all three tables once for the whole suite, and its tests only read them. Table
 * entries are turned into places by the game's own placement functions, then into flat areas that
 * are compared with a margin in metres. The refusal tests need no files: each hands a short text
 * to a parser and compares the error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "missions/SideMissions.h"
#include "missions/SpeedCameras.h"
#include "platform/core/TextFile.h"
#include "tests/support/GroundAreas.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ShippedCity.h"
#include "world/Pickups.h"

namespace tr::test {
namespace {

const std::filesystem::path kContent = TR_CONTENT_DIR;

// Something already standing in the city that a camera or a pickup must keep clear of.
struct Taken {
  // Used only in failure messages, to say what was overlapped.
  std::string name;
  Area area;
};

// The shipped city with its level bays, side-mission zones, speed cameras and pickups.
class CityLifeTablesTest : public ::testing::Test {
 protected:
  // Runs once for the suite because loading the city and the tables again for each test would
  // repeat the same work. The assertions stop at the first file or table that fails, before its
  // result is dereferenced.
  static void SetUpTestSuite() {
    std::string error;
    shipped = load_shipped_city(kContent, error);
    ASSERT_TRUE(shipped) << error;
    const auto missions = read_text_file(kContent / "missions" / "side_missions.json");
    const auto cams = read_text_file(kContent / "missions" / "speed_cameras.json");
    const auto items = read_text_file(kContent / "world" / "pickups.json");
    ASSERT_TRUE(missions && cams && items);
    const SideMissionTableResult m = parse_side_missions(*missions, "side_missions.json");
    const SpeedCameraTableResult c = parse_speed_cameras(*cams, "speed_cameras.json");
    const PickupTableResult p = parse_pickups(*items, "pickups.json");
    ASSERT_TRUE(m.table) << m.error;
    ASSERT_TRUE(c.table) << c.error;
    ASSERT_TRUE(p.table) << p.error;
    // The tables are copied to the heap because the parse results end with this function;
    // TearDownTestSuite deletes the copies.
    side = new SideMissionTable(*m.table);
    cameras = new SpeedCameraTable(*c.table);
    pickups = new PickupTable(*p.table);
  }
  static void TearDownTestSuite() {
    shipped.reset();
    delete side;
    delete cameras;
    delete pickups;
  }

  [[nodiscard]] static const CityLayout& city() { return shipped->city; }

  // The level bays with their parked cars, and the side missions' zones.
  [[nodiscard]] static std::vector<Taken> bays_and_zones() {
    // Built from the same placement functions for every caller, so cameras and pickups are held
    // against one and the same list.
    std::vector<Taken> taken;
    for (std::size_t n = 0; n < shipped->levels.levels.size(); ++n) {
      const TrashBay b = place_trash_bay(city(), shipped->levels.levels[n], shipped->truck);
      taken.push_back({"level " + std::to_string(n) + "'s bay", area_of(b.centre, b.volume, b.yaw)});
      for (const Vec3& car : b.parked) {
        // The constant holds half extents and area_of is given full sizes, hence the factor of 2.
        taken.push_back(
            {"level " + std::to_string(n) + "'s parked car", area_of(car, kParkedCarHalfExtents * 2.0F, b.yaw)});
      }
    }
    // The area is 1 m narrower than the width of the road pose, so a pose 8 m wide gives a zone of
    // 7 m. The depth is used both for placing the spot and for the area, so it has to be the right
    // one for the kind of zone.
    auto zone = [&](const std::string& name, const RoadSpot& spot, float depth) {
      const RoadPose pose = place_road_spot(city(), spot, depth);
      taken.push_back({name, area_of(pose.centre, Vec3(pose.width - 1.0F, 1.0F, depth), pose.yaw)});
    };
    for (std::size_t n = 0; n < side->checkpoint.size(); ++n) {
      const std::string m = "checkpoint_missions[" + std::to_string(n) + "]";
      // A checkpoint mission takes up a start zone, a pose and all of its gates; gates have a
      // depth of their own.
      zone(m + ".start", side->checkpoint[n].start, kStartZoneDepth);
      zone(m + ".pose", side->checkpoint[n].pose, kStartZoneDepth);
      for (std::size_t k = 0; k < side->checkpoint[n].checkpoints.size(); ++k) {
        zone(m + ".checkpoints[" + std::to_string(k) + "]", side->checkpoint[n].checkpoints[k], kGateDepth);
      }
    }
    for (std::size_t n = 0; n < side->destruction.size(); ++n) {
      zone("destruction_missions[" + std::to_string(n) + "].start", side->destruction[n].start, kStartZoneDepth);
      const Arena arena = place_arena(city(), side->destruction[n]);
      // The inner half size is doubled to get the whole square lot, which is laid out without any
      // turn.
      const Vec3 lot(arena.half_inner * 2.0F, 1.0F, arena.half_inner * 2.0F);
      taken.push_back({"destruction_missions[" + std::to_string(n) + "]'s arena", area_of(arena.centre, lot, 0.0F)});
    }
    // Free driving starts there.
    taken.push_back({"the player's start", area_of(shipped->plan.start_position, shipped->truck * 2.0F + Vec3(0, 0, 10),
                                                   shipped->plan.start_heading)});
    return taken;
  }
  // Takes the same 1 m off the width as the mission zones do.
  [[nodiscard]] static Area camera_zone(const SpeedCameraPlace& place) {
    return area_of(place.pose.centre, Vec3(place.pose.width - 1.0F, 1.0F, kSpeedCameraDepth), place.pose.yaw);
  }
  // Pickups are treated as unturned squares with sides of 2.2 m around their place.
  [[nodiscard]] static Area pickup_volume(const PickupEntry& p) {
    return area_of(place_pickup(city(), p), Vec3(2.2F, 1.0F, 2.2F), 0.0F);
  }

  // Shared by the suite's tests and empty until SetUpTestSuite has run, so the helpers above must
  // not be called before then.
  static std::optional<ShippedCity> shipped;
  static SideMissionTable* side;
  static SpeedCameraTable* cameras;
  static PickupTable* pickups;
};
std::optional<ShippedCity> CityLifeTablesTest::shipped;
SideMissionTable* CityLifeTablesTest::side = nullptr;
SpeedCameraTable* CityLifeTablesTest::cameras = nullptr;
PickupTable* CityLifeTablesTest::pickups = nullptr;

TEST_F(CityLifeTablesTest, camerasAskFromFortyToAHundredAndTenWithRewardsRisingWithTheSpeed) {
  ASSERT_GE(cameras->cameras.size(), 12U);
  // Sorts a copy, since the table is shared with the other tests and its order belongs to the
  // file.
  std::vector<SpeedCameraEntry> by_speed = cameras->cameras;
  std::sort(by_speed.begin(), by_speed.end(), [](const auto& a, const auto& b) { return a.speed < b.speed; });
  EXPECT_EQ(by_speed.front().speed, 40);
  EXPECT_EQ(by_speed.back().speed, 110);
  for (std::size_t n = 1; n < by_speed.size(); ++n) {
    SCOPED_TRACE(by_speed[n].name);
    // Comparing neighbours is enough: once sorted, strictly rising speeds rule out any two equal
    // ones, and strictly rising rewards then hold between any two cameras.
    EXPECT_GT(by_speed[n].speed, by_speed[n - 1].speed) << "two cameras ask the same speed";
    EXPECT_GT(by_speed[n].reward, by_speed[n - 1].reward) << "a faster camera pays no more";
  }
}

TEST_F(CityLifeTablesTest, everyCameraStandsOnItsRoadAtTheEndOfAStraightRunOfAtLeast150Metres) {
  const CityPlan& plan = shipped->plan;
  std::vector<Area> buildings;  // and trees and street lights
  for (const CityPiece& piece : plan.pieces) {
    // Pavement pieces have box colliders too but are left out, because the post is meant to stand
    // on them.
    if (piece.collider == CityCollider::Box && piece.name != "Pavement") {
      buildings.push_back(area_of(piece.position, piece.scale, piece.yaw));
    }
  }
  for (const SpeedCameraEntry& camera : cameras->cameras) {
    SCOPED_TRACE(camera.name);
    // Must hold before the camera is placed, because the placement relies on a road leaving that
    // junction in that direction.
    ASSERT_TRUE(has_trash_bay_road(city(), camera.spot.i, camera.spot.j, camera.spot.heading));
    const SpeedCameraPlace place = place_speed_camera(city(), camera);
    EXPECT_GE(place.approach, 150.0F);
    // The faster ones need a longer run: the stock truck tops out near 100 km/h.
    if (camera.speed >= 90) {
      EXPECT_GE(place.approach, 300.0F);
    }
    // The post stands on the pavement, clear of the buildings, trees and lights.
    const Area post = area_of(place.post, Vec3(0.4F, 1.0F, 0.4F), 0.0F);
    for (const Area& b : buildings) {
      // The 0.3 m margin is added to a post 0.4 m square, so brushing past a wall or a trunk fails
      // as well.
      EXPECT_FALSE(post.overlaps(b, 0.3F)) << "the post is in a building, a tree or a light";
    }
    // The distance from the zone's centre must lie between half the road's width and that half
    // plus the pavement. With a 12 m road and a 3 m pavement, the post has to be more than 6 m and
    // less than 9 m away.
    const Vec3 from_road = place.post - place.pose.centre;
    EXPECT_GT(glm::length(from_road), city().road_width * 0.5F) << "the post stands in the road";
    EXPECT_LT(glm::length(from_road), city().road_width * 0.5F + city().sidewalk_width)
        << "the post is off the pavement";
  }
}

TEST_F(CityLifeTablesTest, noCameraOverlapsALevelBayAMissionZoneOrAnotherCamera) {
  const std::vector<Taken> taken = bays_and_zones();
  for (std::size_t a = 0; a < cameras->cameras.size(); ++a) {
    SCOPED_TRACE(cameras->cameras[a].name);
    const Area zone = camera_zone(place_speed_camera(city(), cameras->cameras[a]));
    for (const Taken& t : taken) {
      EXPECT_FALSE(zone.overlaps(t.area, 3.0F)) << "overlaps " << t.name;
    }
    // Starting at a + 1 compares each pair once and never a camera with itself. Cameras must keep
    // 10 m apart, against 3 m from everything else.
    for (std::size_t b = a + 1; b < cameras->cameras.size(); ++b) {
      EXPECT_FALSE(zone.overlaps(camera_zone(place_speed_camera(city(), cameras->cameras[b])), 10.0F))
          << "too near " << cameras->cameras[b].name;
    }
  }
}

TEST_F(CityLifeTablesTest, atLeastSixtyPickupsOfEveryKindWithMoreOfTheCheapOnesUnderNamesOfTheirOwn) {
  ASSERT_GE(pickups->pickups.size(), 60U);
  std::map<std::string, int> kinds;
  std::set<std::string> names;
  for (const PickupEntry& p : pickups->pickups) {
    // A kind seen for the first time starts from 0, so the counts need no preparation.
    ++kinds[p.kind];
    // The insertion reports false when the name is already in the set.
    EXPECT_TRUE(names.insert(p.name).second) << p.name << " twice";
    // The name is the pickup's key in the profile: it must not be one of the game's own.
    EXPECT_EQ(p.name.rfind("Pickup", 0), 0U) << p.name;
  }
  for (const std::string_view kind : kPickupKinds) {
    // A kind that the table never uses reads as 0 here and fails, so every listed kind has to
    // occur.
    EXPECT_GE(kinds[std::string(kind)], 3) << kind;
  }
  // The common kinds must outnumber the other three by more than two to one: with 12 of those, 24
  // coins and cash would fail and 25 would pass.
  EXPECT_GT(kinds["Coin"] + kinds["Cash"], 2 * (kinds["Cup"] + kinds["Diamond"] + kinds["Gift"]));
}

TEST_F(CityLifeTablesTest, everyPickupStandsInTheOpenClearOfBaysZonesCamerasAndEachOther) {
  const std::vector<Taken> taken = bays_and_zones();
  // A camera's zone and the 40 m of lane leading to it, where a pass is driven.
  std::vector<Taken> cams;
  for (const SpeedCameraEntry& c : cameras->cameras) {
    const SpeedCameraPlace place = place_speed_camera(city(), c);
    cams.push_back({c.name, camera_zone(place)});
    // The centre lies 20 m back against the driving direction, so a 40 m strip around it runs from
    // the camera's centre to 40 m before it.
    const Vec3 run_centre = place.pose.centre - place.pose.direction * 20.0F;
    cams.push_back(
        {c.name + "'s approach", area_of(run_centre, Vec3(place.pose.width - 1.0F, 1.0F, 40.0F), place.pose.yaw)});
  }
  std::vector<Area> solid;
  for (const CityPiece& piece : shipped->plan.pieces) {
    // Pavement is left out again, since pickups may well lie on it.
    if (piece.collider == CityCollider::Box && piece.name != "Pavement") {
      solid.push_back(area_of(piece.position, piece.scale, piece.yaw));
    }
  }
  int on_roads = 0;
  int off_roads = 0;
  for (std::size_t a = 0; a < pickups->pickups.size(); ++a) {
    const PickupEntry& p = pickups->pickups[a];
    SCOPED_TRACE(p.name);
    // Column and row are checked before the pickup is placed, so the placement is never asked for
    // a block outside the city.
    ASSERT_LT(p.column, city().columns);
    ASSERT_LT(p.row, city().rows);
    const Area volume = pickup_volume(p);
    for (const Taken& t : taken) {
      // The margins differ by what is being avoided: 1 m from bays and zones, 3 m from cameras and
      // their approaches, 0.5 m from solid pieces and 4 m between two pickups.
      EXPECT_FALSE(volume.overlaps(t.area, 1.0F)) << "overlaps " << t.name;
    }
    for (const Taken& c : cams) {
      EXPECT_FALSE(volume.overlaps(c.area, 3.0F)) << "overlaps " << c.name;
    }
    for (const Area& s : solid) {
      EXPECT_FALSE(volume.overlaps(s, 0.5F)) << "stands in a building, a tree, a bench or a pole";
    }
    for (std::size_t b = a + 1; b < pickups->pickups.size(); ++b) {
      EXPECT_FALSE(volume.overlaps(pickup_volume(pickups->pickups[b]), 4.0F)) << pickups->pickups[b].name;
    }
    // Offsets count from the block's centre, so one that goes beyond half the block on either axis
    // lies in a street. With 60 m blocks, [32, 5] counts as on a road and [20, 25] as off it.
    const Vec2 off = glm::abs(p.offset);
    (std::max(off.x, off.y) > city().block_size * 0.5F ? on_roads : off_roads) += 1;
  }
  // Most along the streets, some in the parks where the way is harder.
  EXPECT_GE(on_roads, 40);
  EXPECT_GE(off_roads, 6);
}

}  // namespace
}  // namespace tr::test

namespace tr::test {
namespace {

// A table that cannot be used is refused whole with the member at fault named.
struct BadTable {
  const char* name;
  bool cameras;  // a speed-camera table, else a pickup table
  const char* text;
  // The full message without the parser's own details, which may follow it in brackets.
  const char* error;
};
TR_PRINT_CASE_BY_NAME(BadTable)

class CityLifeTableRefusalsTest : public ::testing::TestWithParam<BadTable> {};

TEST_P(CityLifeTableRefusalsTest, nameTheMemberAtFault) {
  const BadTable& c = GetParam();
  // The flag picks the parser, and the file name "t.json" passed in comes back at the front of
  // each message.
  const std::string error =
      c.cameras ? parse_speed_cameras(c.text, "t.json").error : parse_pickups(c.text, "t.json").error;
  // A text that does not parse is refused with the parser's own words after the reason.
  EXPECT_TRUE(error == c.error || error.starts_with(std::string(c.error) + " (")) << error;
  // No part of the table may be handed out, even when the fault is in a later entry: with two
  // cameras of the same name the first one is valid, and still there is no table.
  EXPECT_EQ(c.cameras ? parse_speed_cameras(c.text, "t.json").table.has_value()
                      : parse_pickups(c.text, "t.json").table.has_value(),
            false);
}

// The last argument turns each row's name into part of the test's name, so these names are single
// words without spaces or punctuation. In the last row only the 90 is out of range, as the limit
// is 40 m each way.
INSTANTIATE_TEST_SUITE_P(
    Tables, CityLifeTableRefusalsTest,
    ::testing::Values(
        BadTable{"camerasNotJson", true, "{", "t.json: not a JSON object"},
        BadTable{"camerasOfAnotherFormat", true, R"({"format": 2, "cameras": []})", "t.json: format: must be 1"},
        BadTable{"aCameraNamedTwice", true,
                 R"({"format": 1, "cameras": [{"name": "C1", "road": [0, 1, "E"], "at": 0.5, "speed": 60, "reward": 1},
                                              {"name": "C1", "road": [1, 1, "E"], "at": 0.5, "speed": 70, "reward": 2}]})",
                 R"(t.json: cameras[1].name: "C1" is already a camera's name)"},
        BadTable{"aCameraWithoutSpeed", true,
                 R"({"format": 1, "cameras": [{"name": "C1", "road": [0, 1, "E"], "at": 0.5, "reward": 100}]})",
                 "t.json: cameras[0].speed: must be a whole number of km/h from 1 to 300"},
        BadTable{
            "aCameraOnAHeadingThatIsNone", true,
            R"({"format": 1, "cameras": [{"name": "C1", "road": [0, 1, "X"], "at": 0.5, "speed": 60, "reward": 1}]})",
            R"(t.json: cameras[0].road: must be [i, j, "N"|"E"|"S"|"W"] with junction numbers from 0)"},
        BadTable{"aPickupOfAnUnknownKind", false,
                 R"({"format": 1, "pickups": [{"name": "P1", "kind": "Gold", "block": [0, 0], "offset": [0, 0]}]})",
                 R"(t.json: pickups[0].kind: must be "Cash", "Coin", "Cup", "Diamond" or "Gift")"},
        BadTable{"aPickupNamedTwice", false,
                 R"({"format": 1, "pickups": [{"name": "P1", "kind": "Coin", "block": [0, 0], "offset": [0, 0]},
                                              {"name": "P1", "kind": "Cash", "block": [1, 0], "offset": [0, 0]}]})",
                 R"(t.json: pickups[1].name: "P1" is already a pickup's name)"},
        BadTable{"aPickupFarOutOfItsBlock", false,
                 R"({"format": 1, "pickups": [{"name": "P1", "kind": "Coin", "block": [0, 0], "offset": [0, 90]}]})",
                 "t.json: pickups[0].offset: must be [x, z], metres from the block's centre, at most 40 each way"}),
    [](const ::testing::TestParamInfo<BadTable>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tr::test
