/*
 * Checks the path from a city's JSON text to a layout and from the layout to a plan. Most cases
 * start from one small valid document, use it as it is or change one thing in it, and parse the
 * result. The parser's tests look at the values read or at the error's text; the plan's tests hand
 * the layout to plan_city and check the lanes, pavement walks, route, pieces and edge walls it
 * makes. One test instead reads the city files of the content folder named by TR_TEST_CONTENT_DIR.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/NamedCases.h"
#include "world/CityLayout.h"
#include "world/CityPlan.h"

namespace tr {
namespace {

using nlohmann::json;

// A small valid city: two by two blocks, one of each kind but parking.
json small_city() {
  // The tests below count on these numbers: a pitch of 40 + 12 = 52 m, three columns by two rows,
  // 4 cars and 6 pedestrians. Optional parts such as the sky and the street trees are left out, so
  // the document also shows that they may be missing.
  return json::parse(R"({
    "format": 1, "name": "Testville", "seed": 3,
    "columns": 3, "rows": 2, "block_size": 40, "road_width": 12, "lane_width": 3.5,
    "lanes_per_direction": 1, "sidewalk_width": 3,
    "blocks": ["BP.", "BBL"],
    "buildings": { "min_height": 6, "max_height": 30, "colors": [[0.8, 0.7, 0.6], [0.5, 0.5, 0.6, 1]] },
    "traffic_cars": 4, "pedestrians": 6,
    "start": { "position": [0, 0.6, -20], "heading": 90 },
    "route": [[0, 0], [2, 0], [2, 2], [0, 2]]
  })");
}

// On a refused document the test is marked as failed with the parser's reason, and an empty layout
// comes back, so the caller goes on without reading an empty optional.
CityLayout parse_ok(const json& doc) {
  const CityLayoutResult r = parse_city_layout(doc.dump(), "test.json");
  EXPECT_TRUE(r.layout.has_value()) << r.error;
  return r.layout.value_or(CityLayout{});
}

TEST(CityLayoutTest, readsAGoodFile) {
  const CityLayout city = parse_ok(small_city());
  EXPECT_EQ(city.name, "Testville");
  EXPECT_EQ(city.columns, 3);
  EXPECT_EQ(city.rows, 2);
  // One block and one road: 40 + 12.
  EXPECT_FLOAT_EQ(city.pitch(), 52.0F);
  // Rows are written northernmost first; row 0 is the southern one.
  EXPECT_EQ(city.block(0, 1), BlockKind::Buildings);
  // "BP." is the first string and so row 1, which puts its P at column 1; the L of "BBL" is column
  // 2 of row 0.
  EXPECT_EQ(city.block(1, 1), BlockKind::Park);
  EXPECT_EQ(city.block(2, 1), BlockKind::Empty);
  EXPECT_EQ(city.block(2, 0), BlockKind::Parking);
  EXPECT_EQ(city.buildings.colors.size(), 2U);
  EXPECT_FLOAT_EQ(city.start_heading, 90.0F);
  EXPECT_EQ(city.route.size(), 4U);
  EXPECT_FALSE(city.sky.has_value());
  // The grid is centred on the origin.
  EXPECT_FLOAT_EQ(city.junction(0, 0).x, -78.0F);
  // Three columns and two rows have four by three junctions. They span 3 x 52 = 156 m in x and 2 x
  // 52 = 104 m in z, so x starts at -78 and z ends at 52.
  EXPECT_FLOAT_EQ(city.junction(3, 2).z, 52.0F);
}

TEST(CityLayoutTest, readsTheCitiesOfTheGame) {
  const std::filesystem::path folder = std::filesystem::path(TR_TEST_CONTENT_DIR) / "cities";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".json") {
      continue;
    }
    // Names the file in a failure, since one loop covers the whole folder.
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const CityLayoutResult r = parse_city_layout(text.str(), entry.path().filename().string());
    EXPECT_TRUE(r.layout.has_value()) << r.error;
    ++files;
  }
  // Without this, a folder with no JSON files would pass with nothing parsed.
  EXPECT_GT(files, 0);
}

// One way to spoil the small city: `change` edits a fresh copy of it, and `says` is a part of the
// message the parser must then give.
struct Malformed {
  const char* name;
  std::function<void(json&)> change;
  const char* says;
};
TR_PRINT_CASE_BY_NAME(Malformed)

const Malformed kMalformed[] = {
    {"format from the future", [](json& j) { j["format"] = 2; }, "format: must be between 1 and 1"},
    {"no columns", [](json& j) { j.erase("columns"); }, "columns: missing"},
    {"columns as text", [](json& j) { j["columns"] = "three"; }, "columns: must be a whole number"},
    {"no blocks at all", [](json& j) { j["columns"] = 0; }, "columns: must be between 1 and 24"},
    {"fractional rows", [](json& j) { j["rows"] = 1.5; }, "rows: must be a whole number"},
    {"block size as a list", [](json& j) { j["block_size"] = json::array({40}); }, "block_size: must be a number"},
    {"lanes wider than the road", [](json& j) { j["lanes_per_direction"] = 2; }, "do not fit a road"},
    {"pavements fill the block",
     [](json& j) {
       // The pavements on both sides take 2 x 8 = 16 m of the 25 m block and leave 9 m.
       j["block_size"] = 25;
       j["sidewalk_width"] = 8;
     },
     "sidewalk_width: leaves less than 10 m"},
    {"a row too few", [](json& j) { j["blocks"] = json::array({"BP."}); }, "blocks: 1 rows, the city has 2"},
    {"a row too short", [](json& j) { j["blocks"][1] = "BB"; }, "blocks[1]: 2 blocks, the city has 3 columns"},
    {"a row that is a number", [](json& j) { j["blocks"][0] = 7; }, "blocks[0]: must be a string"},
    {"unknown block", [](json& j) { j["blocks"][0] = "BPX"; }, "blocks[0]: unknown block 'X'"},
    {"no buildings section", [](json& j) { j.erase("buildings"); }, "buildings: missing"},
    {"buildings upside down", [](json& j) { j["buildings"]["min_height"] = 40; }, "buildings.min_height: is above"},
    {"colour channel past 1",
     [](json& j) {
       // The first channel is 2, above the largest value of 1.
       j["buildings"]["colors"][0] = json::array({2, 0, 0});
     },
     "buildings.colors[0]: colour channels"},
    {"colour of two channels",
     [](json& j) {
       // The good file has colours of three and of four channels; two are too few.
       j["buildings"]["colors"][1] = json::array({1, 0});
     },
     "buildings.colors[1]: must be a colour"},
    {"trees in each other", [](json& j) { j["street_trees"] = 2; }, "street_trees: trees closer than 4 m"},
    {"negative traffic", [](json& j) { j["traffic_cars"] = -1; }, "traffic_cars: must be between 0 and 200"},
    {"start outside the city",
     [](json& j) {
       // x = 500 lies far beyond the outermost junctions at -78 and 78.
       j["start"]["position"] = json::array({500, 0, 0});
     },
     "start.position: is outside the city"},
    {"start without a position", [](json& j) { j["start"].erase("position"); }, "start.position: missing"},
    {"route through a wall",
     [](json& j) {
       // Columns of junctions run from 0 to 3, so there is no column 9.
       j["route"][1] = json::array({9, 0});
     },
     "route[1]: junction [9, 0]"},
    {"route cutting a corner",
     [](json& j) {
       // The leg from [0, 0] to [2, 1] changes both column and row. The error names the corner the
       // diagonal leg starts from, route[0].
       j["route"][1] = json::array({2, 1});
     },
     "route[0]: the loop must go"},
    {"route too short",
     [](json& j) {
       // Two corners make a line there and back, not a loop.
       j["route"] = json::array({json::array({0, 0}), json::array({2, 0})});
     },
     "route: must be a list of at least four"},
    {"route turning back",
     [](json& j) {
       // Each leg here is straight, so the one mistake is the way back from [2, 0] to [1, 0] along
       // the road just driven.
       j["route"] = json::array(
           {json::array({0, 0}), json::array({2, 0}), json::array({1, 0}), json::array({1, 2}), json::array({0, 2})});
     },
     "turns back on itself"},
    {"sky colour of the wrong kind",
     [](json& j) {
       // A city may do without a sky, but one that is given has its colours checked.
       j["sky"] = json{{"top", "blue"}};
     },
     "sky.top: must be a colour"},
};

class CityLayoutMalformedTest : public ::testing::TestWithParam<Malformed> {};

// Each case must give no layout and an error that starts with the file's name and holds the
// expected fragment.
TEST_P(CityLayoutMalformedTest, refusesMalformedFilesSayingWhy) {
  const Malformed& c = GetParam();

  // Built anew for each case, so one case's damage cannot reach the next.
  json doc = small_city();
  c.change(doc);
  const CityLayoutResult r = parse_city_layout(doc.dump(), "test.json");
  EXPECT_FALSE(r.layout.has_value());
  // Searching backwards from position 0 can match at the very start alone, which makes this a
  // "starts with" check.
  EXPECT_EQ(r.error.rfind("test.json: ", 0), 0U) << r.error;
  EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
}

// The namer gives each case a name of its own in place of GoogleTest's running number.
INSTANTIATE_TEST_SUITE_P(Files, CityLayoutMalformedTest, ::testing::ValuesIn(kMalformed), test::CaseNamer{});

// A text that is not a JSON object.
struct NotJson {
  const char* name;
  const char* text;
};
TR_PRINT_CASE_BY_NAME(NotJson)

class CityLayoutNotJsonTest : public ::testing::TestWithParam<NotJson> {};

// Just the file name at the front of the error is checked; the wording after it is left open.
TEST_P(CityLayoutNotJsonTest, refusesWhatIsNotJson) {
  const char* text = GetParam().text;
  const CityLayoutResult r = parse_city_layout(text, "bad.json");
  EXPECT_FALSE(r.layout.has_value());
  EXPECT_EQ(r.error.rfind("bad.json: ", 0), 0U) << r.error;
}

// The list and the string are valid JSON but not objects. The bytes FF and FE cannot occur in
// UTF-8 text.
INSTANTIATE_TEST_SUITE_P(Texts, CityLayoutNotJsonTest,
                         ::testing::Values(NotJson{"empty", ""}, NotJson{"unclosed", "{"}, NotJson{"a list", "[1, 2]"},
                                           NotJson{"a trailing comma", "{\"format\": 1,}"},
                                           NotJson{"a string", "\"city\""}, NotJson{"not UTF-8", "\xFF\xFE"}),
                         test::CaseNamer{});

// Every lane point reaches every other along the links, and back: traffic can circulate
// through the whole city and no lane ends in a dead end.
void expect_lanes_circulate(const CityPlan& plan) {
  // Two searches from point 0 are enough: if point 0 reaches every point, and every point reaches
  // point 0, then any point reaches any other by way of it.
  const auto n = static_cast<int>(plan.lanes.size());
  ASSERT_GT(n, 0);
  // The links turned round: backwards[j] lists the points that lead to j. Searching these from
  // point 0 finds the points that can reach it.
  std::vector<std::vector<int>> backwards(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const auto& next = plan.lanes[static_cast<std::size_t>(i)].next;
    ASSERT_FALSE(next.empty()) << "lane point " << i << " leads nowhere";
    for (const int j : next) {
      // The index is checked before it is used. A failed ASSERT leaves this helper at once, which
      // GoogleTest allows only in functions returning void.
      ASSERT_GE(j, 0);
      ASSERT_LT(j, n);
      backwards[static_cast<std::size_t>(j)].push_back(i);
    }
  }
  // A breadth-first search that returns how many points it met. A point is marked as seen when it
  // is queued, not when it is taken out, so one with several links into it is counted once.
  auto reached = [&](const std::function<const std::vector<int>&(int)>& links) {
    std::vector<bool> seen(static_cast<std::size_t>(n), false);
    std::queue<int> open;
    open.push(0);
    seen[0] = true;
    int count = 1;
    while (!open.empty()) {
      const int at = open.front();
      open.pop();
      for (const int j : links(at)) {
        if (!seen[static_cast<std::size_t>(j)]) {
          seen[static_cast<std::size_t>(j)] = true;
          ++count;
          open.push(j);
        }
      }
    }
    return count;
  };
  // The return type is spelled out because a lambda would otherwise return a copy of the list, and
  // the reference handed on by std::function would dangle.
  EXPECT_EQ(reached([&](int i) -> const std::vector<int>& { return plan.lanes[static_cast<std::size_t>(i)].next; }), n);
  EXPECT_EQ(reached([&](int i) -> const std::vector<int>& { return backwards[static_cast<std::size_t>(i)]; }), n);
}

// A count of lanes each way.
struct LaneCount {
  const char* name;
  int lanes;
};
TR_PRINT_CASE_BY_NAME(LaneCount)

class CityPlanLanesTest : public ::testing::TestWithParam<LaneCount> {};

TEST_P(CityPlanLanesTest, lanesFormOneNetworkForEveryLaneCount) {
  const int lanes = GetParam().lanes;
  json doc = small_city();
  doc["lanes_per_direction"] = lanes;
  // Two lanes each way take 4 x 3.5 = 14 m, which the small city's 12 m road could not hold.
  doc["road_width"] = 16;
  expect_lanes_circulate(plan_city(parse_ok(doc)));
}

INSTANTIATE_TEST_SUITE_P(Counts, CityPlanLanesTest,
                         ::testing::Values(LaneCount{"1 lane each way", 1}, LaneCount{"2 lanes each way", 2}),
                         test::CaseNamer{});

// Walks each pavement loop from each of its points, then checks that spawns and pieces refer to
// entries that exist.
TEST(CityPlanTest, pavementWalksAreLoopsAndSpawnsStandOnThem) {
  const CityLayout city = parse_ok(small_city());
  const CityPlan plan = plan_city(city);
  const auto n = plan.walks.size();
  ASSERT_GT(n, 0U);
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(plan.walks[i].next.size(), 1U);
    // Following the loop comes back to where it started.
    std::size_t at = i;
    // The count ends the walk when the links run into a loop that does not contain i; without it
    // such a walk would go on for ever. A true loop has at most n points.
    std::size_t steps = 0;
    do {
      at = static_cast<std::size_t>(plan.walks[at].next.front());
      ++steps;
    } while (at != i && steps <= n);
    EXPECT_EQ(at, i) << "pavement point " << i << " is on no loop";
  }
  EXPECT_EQ(plan.people.size(), 6U);
  for (const CitySpawn& s : plan.people) {
    // The cast turns a negative index into a huge number, so this one comparison refuses both
    // ends.
    ASSERT_LT(static_cast<std::size_t>(s.waypoint), n);
  }
  EXPECT_EQ(plan.cars.size(), 4U);
  for (const CitySpawn& s : plan.cars) {
    ASSERT_LT(static_cast<std::size_t>(s.waypoint), plan.lanes.size());
    // Spawned cars keep more than 25 m from the player's start.
    EXPECT_GT(glm::distance(s.position, city.start_position), 25.0F) << "a car spawned on the player";
  }
  for (const CityPiece& p : plan.pieces) {
    ASSERT_LT(static_cast<std::size_t>(p.material), plan.materials.size()) << p.group << "/" << p.name;
  }
  EXPECT_EQ(plan.boundaries.size(), 4U);
}

TEST(CityPlanTest, routeCornersLieOnTheRightHandLane) {
  const CityLayout city = parse_ok(small_city());
  const CityPlan plan = plan_city(city);
  ASSERT_EQ(plan.route.size(), 4U);
  // The loop runs east along the south road first: its first corner is on the
  // eastbound lane, south of the road's centre line, and west of the first junction.
  const Vec3 j = city.junction(0, 0);
  // Half of 3.5 m is 1.75 m. Junction (0, 0) is at (-78, -52), so the first corner is expected at
  // x = -79.75, z = -53.75.
  const float lane = city.lane_width * 0.5F;
  EXPECT_NEAR(plan.route[0].z, j.z - lane, 1e-3F);
  EXPECT_NEAR(plan.route[0].x, j.x - lane, 1e-3F);
  // Every corner is a point of the lane network (a car could drive the route).
  for (const Vec3& corner : plan.route) {
    // Starts huge, so an empty lane network fails the check below instead of passing it.
    float nearest = 1e9F;
    for (const CityWaypoint& w : plan.lanes) {
      // The distance along x plus the distance along z is never less than the straight line, so
      // the limit below is on the strict side.
      nearest = std::min(nearest, std::abs(w.position.x - corner.x) + std::abs(w.position.z - corner.z));
    }
    EXPECT_LT(nearest, city.road_width);
  }
}

// What a vehicle meets along the pavements: tree trunks and lamp posts as thin
// upright cylinders on the street props' layer (glanced off, looked past by the chase
// camera), leaves and lamp heads with nothing to catch on.
TEST(CityPlanTest, streetPropsAreThinPostsAndFoliageHasNoCollider) {
  const CityPlan plan = plan_city(parse_ok(small_city()));
  int posts = 0;
  for (const CityPiece& p : plan.pieces) {
    SCOPED_TRACE(p.group + "/" + p.name);
    if (p.name == "Trunk" || p.name == "Pole") {
      // Counted because the checks depend on the pieces' names: if the names changed, the loop
      // would check nothing, and the count at the end would show it.
      ++posts;
      EXPECT_EQ(p.collider, CityCollider::Post);
      EXPECT_EQ(p.mesh, PrimitiveMesh::Cylinder);
      EXPECT_LT(std::max(p.scale.x, p.scale.z), 0.6F) << "a thin post";
    } else if (p.name == "Crown" || p.name == "Arm" || p.name == "Lamp") {
      EXPECT_EQ(p.collider, CityCollider::None);
    }
  }
  EXPECT_GT(posts, 20);
}

// The invisible walls stand where a guard rail is seen: along every side of the city,
// its boards' faces on the walls' inner faces, the whole length of each wall.
TEST(CityPlanTest, theCitysEdgeIsAVisibleRailOnItsWalls) {
  // Adds up the length of the rail boards on each side and compares the sums with the sides of the
  // city.
  const CityLayout city = parse_ok(small_city());
  const CityPlan plan = plan_city(city);
  const Vec2 half = city.half_extent();
  float north = 0.0F;
  float south = 0.0F;
  float east = 0.0F;
  float west = 0.0F;
  for (const CityPiece& p : plan.pieces) {
    if (p.group != "Edge" || p.name != "Rail") {
      continue;
    }
    EXPECT_EQ(p.collider, CityCollider::None) << "the walls do the stopping";
    EXPECT_EQ(p.material, kBarrier);
    // The board's lower edge: its centre height less half its height.
    EXPECT_GT(p.position.y - p.scale.y * 0.5F, 0.3F);
    // A board's x scale is its thickness and its z scale its length, whichever side it stands on.
    // Its centre lies half a thickness outside the edge, which puts its inner face on the edge
    // itself.
    const float inner_face = 0.5F * p.scale.x;  // boards stand square to their side
    if (std::abs(p.position.z - (half.y + inner_face)) < 1e-3F) {
      north += p.scale.z;
    } else if (std::abs(p.position.z + (half.y + inner_face)) < 1e-3F) {
      south += p.scale.z;
    } else if (std::abs(p.position.x - (half.x + inner_face)) < 1e-3F) {
      east += p.scale.z;
    } else if (std::abs(p.position.x + (half.x + inner_face)) < 1e-3F) {
      west += p.scale.z;
    } else {
      ADD_FAILURE() << "a rail off the city's edge at " << p.position.x << ", " << p.position.z;
    }
  }
  // A missing board would leave its side's sum short.
  EXPECT_NEAR(north, 2.0F * half.x, 1e-2F);
  EXPECT_NEAR(south, 2.0F * half.x, 1e-2F);
  EXPECT_NEAR(east, 2.0F * half.y, 1e-2F);
  EXPECT_NEAR(west, 2.0F * half.y, 1e-2F);
  for (const CityPiece& wall : plan.boundaries) {
    // A wall thinner in x than in z stands on the east or west side. The absolute value below lets
    // opposite walls share one check.
    const bool east_west = wall.scale.x < wall.scale.z;
    const float inner =
        east_west ? std::abs(wall.position.x) - wall.scale.x * 0.5F : std::abs(wall.position.z) - wall.scale.z * 0.5F;
    EXPECT_NEAR(inner, east_west ? half.x : half.y, 1e-3F) << wall.name;
  }
}

// Plans one layout twice and compares without tolerance, so any chance in the planning that did
// not come from the layout would show.
TEST(CityPlanTest, theSameLayoutGivesTheSameCity) {
  const CityLayout city = parse_ok(small_city());
  const CityPlan a = plan_city(city);
  const CityPlan b = plan_city(city);
  // Must stop the test on a difference, as the loop uses a's count to index b.
  ASSERT_EQ(a.pieces.size(), b.pieces.size());
  for (std::size_t i = 0; i < a.pieces.size(); ++i) {
    ASSERT_EQ(a.pieces[i].position, b.pieces[i].position);
    ASSERT_EQ(a.pieces[i].scale, b.pieces[i].scale);
    ASSERT_EQ(a.pieces[i].material, b.pieces[i].material);
  }
}

}  // namespace
}  // namespace tr
