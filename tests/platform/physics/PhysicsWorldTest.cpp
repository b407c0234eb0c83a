/*
 * Tests the physics world through its public calls: triggers, layer filters, line casts, kinematic
 * bodies, centre of mass, and refusal of bad input and stale handles. The broader rules are tables
 * of named cases run by parameterised tests, with single tests for what needs its own scene. A
 * test builds a fresh world, changes it, advances it where motion or events matter, then reads
 * back poses, velocities, events or hits. Trigger events are read right after the step that made
 * them. The log is process-wide, so tests that check its lines clear its history first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/support/NamedCases.h"

namespace tr {
namespace {

// Seconds per step, so 50 steps make one simulated second; the loop counts below are durations in
// this unit.
constexpr double kStep = 0.02;
// GLM's four-float quaternion constructor takes w first, so this is no rotation.
const glm::quat kIdentity(1.0F, 0.0F, 0.0F, 0.0F);

// `half` holds half extents, so glm::vec3(0.5F) is a cube of side 1 m. `position` is relative to
// the body when the collider is added to one, and a world position when it is added as a static
// collider.
ColliderDesc box_collider(glm::vec3 half, glm::dvec3 position = glm::dvec3(0.0), std::uint8_t layer = 0,
                          bool trigger = false) {
  ColliderDesc desc;
  desc.shape = BoxShape{half};
  desc.position = position;
  desc.layer = layer;
  desc.is_trigger = trigger;
  return desc;
}

// A flat square of ground at height `y`, as the city's triangle mesh.
ColliderDesc ground_mesh(float y, float half_size, std::uint8_t layer = 0) {
  MeshShape mesh;
  mesh.vertices = {
      {-half_size, y, -half_size}, {half_size, y, -half_size}, {half_size, y, half_size}, {-half_size, y, half_size}};
  // The winding makes both triangles face up. For 0, 2, 1 the edges from corner 0 are (2h, 0, 2h)
  // and (2h, 0, 0), whose cross product is (0, 4h², 0). The downward line cast expects that +y
  // normal.
  mesh.indices = {0, 2, 1, 0, 3, 2};
  ColliderDesc desc;
  desc.shape = mesh;
  desc.layer = layer;
  return desc;
}

// --- Trigger semantics ----------------------------------------------------------

// A weightless room with one trigger volume ("zone", a 4 m cube at the origin) and
// named colliders, reporting each step's events as sorted "Phase trigger other" lines.
class TriggerRoom {
 public:
  // Zero gravity keeps bodies where a case puts them, so a contact begins or ends through the
  // case's own action and not through falling.
  TriggerRoom() : world(WorldSettings{glm::vec3(0.0F)}) {
    zone = world.add_static_collider(box_collider(glm::vec3(2.0F), glm::dvec3(0.0), 0, true));
    names[zone] = "zone";
  }

  // Creates the body first, because its colliders need its id, then files each part under its name
  // in both directions. Names must be unique within a room: a repeated one would replace the
  // earlier id in `bodies` or `named`.
  BodyId body(const std::string& name, BodyType type, const glm::dvec3& position,
              const std::vector<std::pair<std::string, ColliderDesc>>& parts) {
    BodyDesc desc;
    desc.type = type;
    desc.position = position;
    const BodyId id = world.create_body(desc);
    bodies[name] = id;
    for (const auto& [part_name, part] : parts) {
      const ColliderId collider = world.add_collider(id, part);
      named[part_name] = collider;
      names[collider] = part_name;
    }
    return id;
  }
  // A body with one half-metre box collider of the same name.
  BodyId probe(const std::string& name, const glm::dvec3& position, BodyType type = BodyType::Dynamic,
               std::uint8_t layer = 0) {
    return body(name, type, position, {{name, box_collider(glm::vec3(0.5F), glm::dvec3(0.0), layer)}});
  }
  // The zone is made by the constructor and is not in `named`, so it is answered separately. An
  // unknown name throws from at(), which fails the case instead of acting on a wrong collider.
  ColliderId collider(const std::string& name) { return name == "zone" ? zone : named.at(name); }

  // Advances one step and turns its events into text. The lines are sorted so that expectations
  // don't depend on the order in which the world reports pairs; expected lists must therefore be
  // in sorted order too. A collider missing from `names` would give a line with an empty name,
  // which matches no expectation.
  std::vector<std::string> step() {
    world.step(kStep);
    std::vector<std::string> lines;
    for (const TriggerEvent& e : world.trigger_events()) {
      const char* phase = e.phase == TriggerPhase::Enter ? "Enter" : e.phase == TriggerPhase::Stay ? "Stay" : "Exit";
      lines.push_back(std::string(phase) + " " + names[e.trigger] + " " + names[e.other]);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  PhysicsWorld world;
  ColliderId zone;
  std::map<std::string, BodyId> bodies;
  std::map<std::string, ColliderId> named;
  // Reverse of `named`, plus the zone and any static colliders a case registers itself; used to
  // label events.
  std::map<ColliderId, std::string> names;
};

using Lines = std::vector<std::string>;

// One simulated step: `before` changes the room, the world then advances once, and the events of
// that single step must equal `expected`. An empty list demands that there were no events at all.
struct TriggerStep {
  std::function<void(TriggerRoom&)> before;
  Lines expected;
};

// `setup` runs once on a new room before the first step; the steps then run in order on that same
// room, so each builds on the contacts left by the one before.
struct TriggerCase {
  std::string name;
  std::function<void(TriggerRoom&)> setup;
  std::vector<TriggerStep> steps;
};

void nothing(TriggerRoom& /*room*/) {}

// Places the body at once through set_pose. The name is looked up when the returned function runs,
// since the table is built before any room or body exists, and the captures are copies so they
// outlive this call.
std::function<void(TriggerRoom&)> teleport(const std::string& body, glm::dvec3 position) {
  return [=](TriggerRoom& r) { r.world.set_pose(r.bodies.at(body), position, kIdentity); };
}
// Sets a kinematic target that the next step carries the body to, unlike `teleport`, which writes
// the pose directly. The body must be kinematic.
std::function<void(TriggerRoom&)> walk(const std::string& body, glm::dvec3 position) {
  return [=](TriggerRoom& r) { r.world.move_kinematic(r.bodies.at(body), position, kIdentity); };
}
// Also accepts "zone", because it looks the name up through TriggerRoom::collider.
std::function<void(TriggerRoom&)> enable(const std::string& collider, bool enabled) {
  return [=](TriggerRoom& r) { r.world.set_collider_enabled(r.collider(collider), enabled); };
}

// The zone reaches from -2 to 2 on each axis. A probe at `kInside` lies wholly within it, while
// one at `kOutside` spans 9.5 to 10.5 in x and is well clear.
const glm::dvec3 kInside(0.0, 0.0, 0.0);
const glm::dvec3 kOutside(10.0, 0.0, 0.0);

// The table fixes the contact rules. A new overlap gives Enter, a continuing one gives Stay on
// each later step, and shapes moving apart give one Exit. A contact that ends because a collider
// is disabled, destroyed or moved to an ignored layer ends silently, and if the pair becomes
// eligible again while overlapping it starts over with Enter.
std::vector<TriggerCase> trigger_cases() {
  return {
      {"enter on the first step, stay after, exit on the step after leaving",
       [](TriggerRoom& r) { r.probe("probe", kOutside); },
       {{teleport("probe", kInside), {"Enter zone probe"}},
        {nothing, {"Stay zone probe"}},
        {nothing, {"Stay zone probe"}},
        {teleport("probe", kOutside), {"Exit zone probe"}},
        {nothing, {}}}},
      {"one stay per collider inside, each step",
       [](TriggerRoom& r) {
         // The boxes span -1.1 to -0.1 and 0.1 to 1.1 in x, both within the zone. The two lines
         // per step show that events are counted per collider, not per body.
         r.body("bin", BodyType::Dynamic, kInside,
                {{"bin_left", box_collider(glm::vec3(0.5F), glm::dvec3(-0.6, 0.0, 0.0))},
                 {"bin_right", box_collider(glm::vec3(0.5F), glm::dvec3(0.6, 0.0, 0.0))}});
       },
       {{nothing, {"Enter zone bin_left", "Enter zone bin_right"}},
        {nothing, {"Stay zone bin_left", "Stay zone bin_right"}},
        {nothing, {"Stay zone bin_left", "Stay zone bin_right"}}}},
      {"only the colliders inside count",
       [](TriggerRoom& r) {
         // `pole_out` spans 4.5 to 5.5 in x, past the zone's face at 2, so the body has one
         // collider in contact and one out.
         r.body("pole", BodyType::Dynamic, kInside,
                {{"pole_in", box_collider(glm::vec3(0.5F))},
                 {"pole_out", box_collider(glm::vec3(0.5F), glm::dvec3(5.0, 0.0, 0.0))}});
       },
       {{nothing, {"Enter zone pole_in"}}, {nothing, {"Stay zone pole_in"}}}},
      {"disabling the collider ends the contact without exit; re-enabling enters again",
       [](TriggerRoom& r) { r.probe("probe", kInside); },
       {{nothing, {"Enter zone probe"}},
        {enable("probe", false), {}},
        {nothing, {}},
        {enable("probe", true), {"Enter zone probe"}},
        {nothing, {"Stay zone probe"}}}},
      {"disabling the trigger ends the contact without exit",
       [](TriggerRoom& r) { r.probe("probe", kInside); },
       {{nothing, {"Enter zone probe"}}, {enable("zone", false), {}}, {enable("zone", true), {"Enter zone probe"}}}},
      {"destroying the body ends the contact without exit",
       [](TriggerRoom& r) { r.probe("probe", kInside); },
       {{nothing, {"Enter zone probe"}},
        {[](TriggerRoom& r) { r.world.destroy_body(r.bodies.at("probe")); }, {}},
        {nothing, {}}}},
      {"kinematic bodies trigger",
       [](TriggerRoom& r) { r.probe("walker", kOutside, BodyType::Kinematic); },
       {{walk("walker", kInside), {"Enter zone walker"}},
        {nothing, {"Stay zone walker"}},
        {walk("walker", kOutside), {"Exit zone walker"}}}},
      {"static geometry never triggers",
       [](TriggerRoom& r) {
         // Covers both ways to make static geometry: a collider added straight to the world, and a
         // collider on a body of static type. Both sit inside the zone, so the silence comes from
         // the rule and not from distance.
         r.names[r.world.add_static_collider(box_collider(glm::vec3(0.5F)))] = "wall";
         r.body("kiosk", BodyType::Static, kInside, {{"kiosk", box_collider(glm::vec3(0.5F))}});
       },
       {{nothing, {}}, {nothing, {}}}},
      {"triggers never trigger each other",
       [](TriggerRoom& r) {
         // Two partners for the zone: a second static trigger and a sensor carried by a dynamic
         // body. All three overlap at the origin, and no pair of them may report.
         r.names[r.world.add_static_collider(box_collider(glm::vec3(1.0F), kInside, 0, true))] = "zone2";
         r.body("drone", BodyType::Dynamic, kInside,
                {{"drone_sensor", box_collider(glm::vec3(0.5F), glm::dvec3(0.0), 0, true)}});
       },
       {{nothing, {}}, {nothing, {}}}},
      {"ignored layers never trigger",
       [](TriggerRoom& r) {
         // The zone is on layer 0 and the pedestrian on 9, so this pair of layers is what keeps
         // the overlap silent.
         r.world.ignore_layer_collision(0, 9);
         r.probe("pedestrian", kOutside, BodyType::Kinematic, 9);
       },
       {{walk("pedestrian", kInside), {}}, {nothing, {}}}},
      {"ignoring the layers mid-contact ends it without exit",
       [](TriggerRoom& r) { r.probe("pedestrian", kInside, BodyType::Dynamic, 9); },
       {{nothing, {"Enter zone pedestrian"}},
        {[](TriggerRoom& r) { r.world.ignore_layer_collision(0, 9); }, {}},
        {nothing, {}}}},
      {"moving a collider to an ignored layer ends the contact without exit",
       [](TriggerRoom& r) {
         // The pair is ignored from the start, but the pedestrian begins on layer 0 and so enters
         // normally. Moving its collider to layer 9 and back changes the contact without moving
         // the body or editing the layer table again.
         r.world.ignore_layer_collision(0, 9);
         r.probe("pedestrian", kInside);
       },
       {{nothing, {"Enter zone pedestrian"}},
        {[](TriggerRoom& r) { r.world.set_collider_layer(r.collider("pedestrian"), 9); }, {}},
        {[](TriggerRoom& r) { r.world.set_collider_layer(r.collider("pedestrian"), 0); }, {"Enter zone pedestrian"}}}},
      {"overlap is decided on the shapes, not their bounds",
       [](TriggerRoom& r) {
         // The second step moves the ball to (2.5, 2.5), where the zone's edge at (2, 2) is 0.5 *
         // sqrt(2) = 0.71 m from its centre. That is less than the 1 m radius, so it enters.
         SphereShape ball{1.0F};
         ColliderDesc desc;
         desc.shape = ball;
         // Bounds overlap the zone's corner; the ball itself is 1.27 m from it.
         r.body("ball", BodyType::Dynamic, glm::dvec3(2.9, 2.9, 0.0), {{"ball", desc}});
       },
       {{nothing, {}}, {teleport("ball", glm::dvec3(2.5, 2.5, 0.0)), {"Enter zone ball"}}}},
      {"a rotated trigger tests its rotated shape",
       [](TriggerRoom& r) {
         // The angle is 45 degrees, so the cube's corner now reaches 2 * sqrt(2) = 2.83 along x
         // and its slanted face lies on x + z = 2.83. The probe at (2.4, 2.4) has its nearest
         // corner at (1.9, 1.9), sum 3.8, and misses; unrotated it would overlap. At x = 2.6 its
         // near face is at 2.1, which is inside now but would miss the unrotated zone. Both steps
         // thus fail if the rotation is dropped.
         r.world.set_collider_pose(r.zone, glm::dvec3(0.0), glm::angleAxis(0.785398F, glm::vec3(0.0F, 1.0F, 0.0F)));
         r.probe("probe", glm::dvec3(2.4, 0.0, 2.4));
       },
       {{nothing, {}}, {teleport("probe", glm::dvec3(2.6, 0.0, 0.0)), {"Enter zone probe"}}}},
      {"a trigger on a moving body follows it and ignores its own body",
       [](TriggerRoom& r) {
         // The bay is centred 3 m along z from the truck's origin, so the walker at (30, 0, 3)
         // stands in it. Moving the truck to z = 10 takes the bay to z = 13 and leaves the walker
         // behind. At the origin the cab is inside the zone, and the bay, being a trigger, adds no
         // line of its own.
         r.body("truck", BodyType::Dynamic, glm::dvec3(30.0, 0.0, 0.0),
                {{"cab", box_collider(glm::vec3(1.0F))},
                 {"bay", box_collider(glm::vec3(1.0F), glm::dvec3(0.0, 0.0, 3.0), 0, true)}});
         r.probe("walker", glm::dvec3(50.0, 0.0, 0.0), BodyType::Kinematic);
       },
       {{nothing, {}},
        {walk("walker", glm::dvec3(30.0, 0.0, 3.0)), {"Enter bay walker"}},
        {teleport("truck", glm::dvec3(30.0, 0.0, 10.0)), {"Exit bay walker"}},
        {teleport("truck", glm::dvec3(0.0, 0.0, 0.0)), {"Enter zone cab"}}}},
  };
}

TR_PRINT_CASE_BY_NAME(TriggerCase)

class PhysicsWorldTriggerRulesTest : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(PhysicsWorldTriggerRulesTest, eventsFollowTheContactRules) {
  const TriggerCase& c = GetParam();
  TriggerRoom room;
  // Each case has its own room, so layer settings and contacts cannot leak into the next one.
  c.setup(room);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    // Names the failing step, counted from 1, in the failure message; without it the cases' steps
    // would all report the same source line.
    SCOPED_TRACE("step " + std::to_string(i + 1));
    c.steps[i].before(room);
    EXPECT_EQ(room.step(), c.steps[i].expected);
  }
}

INSTANTIATE_TEST_SUITE_P(ContactRules, PhysicsWorldTriggerRulesTest, ::testing::ValuesIn(trigger_cases()),
                         test::CaseNamer());

TEST(PhysicsWorldTriggersTest, sleepingBodiesKeepStaying) {
  PhysicsWorld world;
  (void)world.add_static_collider(box_collider(glm::vec3(20.0F, 0.5F, 20.0F), glm::dvec3(0.0, -0.5, 0.0)));
  // The zone spans y from -2 to 4, so it overlaps the static floor as well as the crate; the floor
  // must not appear among the events.
  const ColliderId zone = world.add_static_collider(box_collider(glm::vec3(3.0F), glm::dvec3(0.0, 1.0, 0.0), 0, true));
  BodyDesc desc;
  // The crate's bottom starts exactly on the floor's top at y = 0, so it has no fall to recover
  // from before it can sleep.
  desc.position = {0.0, 0.5, 0.0};
  const BodyId crate = world.create_body(desc);
  const ColliderId crate_box = world.add_collider(crate, box_collider(glm::vec3(0.5F)));

  // Six simulated seconds, to give the crate time to settle and fall asleep.
  for (int i = 0; i < 300; ++i) {
    world.step(kStep);
  }
  // An assertion, since the Stay checked next would prove nothing about sleeping bodies if the
  // crate were still awake.
  ASSERT_TRUE(world.is_sleeping(crate));
  world.step(kStep);
  // Compares the whole list, so a missing Stay, a repeated one or an extra event from the floor
  // all fail.
  EXPECT_EQ(world.trigger_events(), (std::vector<TriggerEvent>{{TriggerPhase::Stay, zone, crate_box}}));
  world.wake(crate);
  EXPECT_FALSE(world.is_sleeping(crate));
}

// --- Layers ---------------------------------------------------------------------

struct LayerCase {
  // `ignored` is the one pair switched off before the drop, and `rests` says whether the crate
  // should end on the floor or fall through it.
  const char* name;
  std::uint8_t floor_layer;
  std::uint8_t crate_layer;
  std::pair<std::uint8_t, std::uint8_t> ignored;
  bool rests;
};

// The pair 8 and 13 is given in both orders against the same floor and crate, so an ignore stored
// in one direction would fail one of the two. Layer 13 against 9 shares one member with the
// ignored pair and must still collide.
constexpr LayerCase kLayerCases[] = {
    {"same layer collides", 0, 0, {8, 13}, true},       {"ignored pair falls through", 13, 8, {8, 13}, false},
    {"the ignore is symmetric", 13, 8, {13, 8}, false}, {"other pairs are unaffected", 13, 9, {8, 13}, true},
    {"a layer can ignore itself", 9, 9, {9, 9}, false},
};

TR_PRINT_CASE_BY_NAME(LayerCase)

class PhysicsWorldLayerPairsTest : public ::testing::TestWithParam<LayerCase> {};

TEST_P(PhysicsWorldLayerPairsTest, ignoredPairsPassThroughOthersCollide) {
  const LayerCase& c = GetParam();
  PhysicsWorld world;
  world.ignore_layer_collision(c.ignored.first, c.ignored.second);
  (void)world.add_static_collider(
      box_collider(glm::vec3(10.0F, 0.5F, 10.0F), glm::dvec3(0.0, -0.5, 0.0), c.floor_layer));
  BodyDesc desc;
  // The crate's centre starts at 2 m and comes to rest at 0.5 m, half its height above the floor's
  // top, so it has 1.5 m to fall.
  desc.position = {0.0, 2.0, 0.0};
  const BodyId crate = world.create_body(desc);
  (void)world.add_collider(crate, box_collider(glm::vec3(0.5F), glm::dvec3(0.0), c.crate_layer));
  for (int i = 0; i < 100; ++i) {
    world.step(kStep);
  }
  const double y = world.pose(crate).position.y;
  if (c.rests) {
    EXPECT_NEAR(y, 0.5, 0.05);
  } else {
    // The floor's underside is at y = -1. With its centre below -2 the crate's top is below -1.5,
    // so it has passed right through and is not merely sunk into the floor.
    EXPECT_LT(y, -2.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Layers, PhysicsWorldLayerPairsTest, ::testing::ValuesIn(kLayerCases), test::CaseNamer());

TEST(PhysicsWorldLayersTest, eachColliderOfABodyKeepsItsOwnLayer) {
  // A pedestrian-layer foot below a default-layer body: the city boundary lets the
  // foot through and stops the body.
  PhysicsWorld world;
  world.ignore_layer_collision(8, 13);
  (void)world.add_static_collider(box_collider(glm::vec3(10.0F, 0.5F, 10.0F), glm::dvec3(0.0, -0.5, 0.0), 13));
  BodyDesc desc;
  desc.position = {0.0, 3.0, 0.0};
  const BodyId body = world.create_body(desc);
  (void)world.add_collider(body, box_collider(glm::vec3(0.5F), glm::dvec3(0.0, 0.0, 0.0), 0));
  (void)world.add_collider(body, box_collider(glm::vec3(0.2F), glm::dvec3(0.0, -1.0, 0.0), 8));
  for (int i = 0; i < 150; ++i) {
    world.step(kStep);
  }
  // The foot reaches 1.2 m below the body's origin, so a colliding foot would hold the body up
  // near y = 1.2. Resting at 0.5 means the foot went into the floor and the larger box stopped the
  // body.
  EXPECT_NEAR(world.pose(body).position.y, 0.5, 0.05);
}

TEST(PhysicsWorldLayersTest, restoringAPairMakesItCollideAgain) {
  PhysicsWorld world;
  world.ignore_layer_collision(8, 13);
  // The third argument false undoes the ignore. The drop that follows shows the simulation honours
  // the restored pair, beyond what the layers_collide query says.
  world.ignore_layer_collision(8, 13, false);
  EXPECT_TRUE(world.layers_collide(8, 13));
  (void)world.add_static_collider(box_collider(glm::vec3(10.0F, 0.5F, 10.0F), glm::dvec3(0.0, -0.5, 0.0), 13));
  BodyDesc desc;
  desc.position = {0.0, 2.0, 0.0};
  const BodyId crate = world.create_body(desc);
  (void)world.add_collider(crate, box_collider(glm::vec3(0.5F), glm::dvec3(0.0), 8));
  for (int i = 0; i < 100; ++i) {
    world.step(kStep);
  }
  EXPECT_NEAR(world.pose(crate).position.y, 0.5, 0.05);
}

// --- Line casts -----------------------------------------------------------------

struct CastScene {
  // Along +z from the origin lie a trigger from 4 to 6, the wall from 9.5 to 10.5, the crate's
  // front box from 18.5 to 19.5 and its back box from 20.5 to 21.5. The ground is a mesh at y = -5
  // on layer 13. The two boxes share one body but have layers 9 and 10, so a mask can tell them
  // apart. The expected distances come from these faces.
  CastScene() {
    wall = world.add_static_collider(box_collider(glm::vec3(5.0F, 5.0F, 0.5F), glm::dvec3(0.0, 0.0, 10.0)));
    (void)world.add_static_collider(box_collider(glm::vec3(5.0F, 5.0F, 1.0F), glm::dvec3(0.0, 0.0, 5.0), 0, true));
    ground = world.add_static_collider(ground_mesh(-5.0F, 100.0F, 13));
    BodyDesc desc;
    desc.type = BodyType::Kinematic;
    desc.position = {0.0, 0.0, 20.0};
    crate = world.create_body(desc);
    crate_front = world.add_collider(crate, box_collider(glm::vec3(0.5F), glm::dvec3(0.0, 0.0, -1.0), 9));
    crate_back = world.add_collider(crate, box_collider(glm::vec3(0.5F), glm::dvec3(0.0, 0.0, 1.0), 10));
  }
  PhysicsWorld world;
  ColliderId wall;
  ColliderId ground;
  BodyId crate;
  ColliderId crate_front;
  ColliderId crate_back;
};

struct CastCase {
  const char* name;
  glm::dvec3 from;
  glm::dvec3 to;
  std::uint32_t mask;
  bool ignore_crate;
  // A pointer to member, because the collider ids exist once a scene has been built, which is
  // after this table.
  ColliderId CastScene::*expected;  // null: no hit
  double distance;
  // Outward surface normal at the hit; it points back along the cast in these cases, so the same
  // box gives -z from the front and +z from behind.
  glm::vec3 normal;
};

// Distances run from `from` to the first face met. From the origin the wall is at 9.5 and the
// boxes at 18.5 and 20.5. From z = 40, with a mask for the front box, the hit is on its far face:
// 40 - 19.5 = 20.5. The segment ending at z = 9 crosses the trigger yet stops before the wall, so
// it reports nothing.
std::vector<CastCase> cast_cases() {
  const glm::dvec3 origin(0.0);
  const glm::dvec3 far(0.0, 0.0, 30.0);
  return {
      {"nearest solid, trigger skipped", origin, far, kAllLayers, false, &CastScene::wall, 9.5, {0, 0, -1}},
      {"mask skips the wall",
       origin,
       far,
       layer_bit(9) | layer_bit(10),
       false,
       &CastScene::crate_front,
       18.5,
       {0, 0, -1}},
      {"mask picks one collider of a body",
       origin,
       far,
       layer_bit(10),
       false,
       &CastScene::crate_back,
       20.5,
       {0, 0, -1}},
      {"nothing on the masked layers", origin, far, layer_bit(20), false, nullptr, 0.0, {}},
      {"segment ends short of everything", origin, glm::dvec3(0.0, 0.0, 9.0), kAllLayers, false, nullptr, 0.0, {}},
      {"ignored body is not hit", origin, far, layer_bit(9) | layer_bit(10), true, nullptr, 0.0, {}},
      {"triangle mesh ground",
       origin,
       glm::dvec3(0.0, -10.0, 0.0),
       kAllLayers,
       false,
       &CastScene::ground,
       5.0,
       {0, 1, 0}},
      {"from the far side",
       glm::dvec3(0.0, 0.0, 40.0),
       origin,
       layer_bit(9),
       false,
       &CastScene::crate_front,
       20.5,
       {0, 0, 1}},
  };
}

TR_PRINT_CASE_BY_NAME(CastCase)

class PhysicsWorldLineCastCasesTest : public ::testing::TestWithParam<CastCase> {};

TEST_P(PhysicsWorldLineCastCasesTest, nearestSolidHitOnTheMaskedLayers) {
  const CastCase& c = GetParam();
  CastScene scene;
  // A default BodyId stands for no body to ignore.
  const LineHit hit = scene.world.line_cast(c.from, c.to, c.mask, c.ignore_crate ? scene.crate : BodyId{});
  // Asserts so that a wrong hit or miss stops here, before a null member pointer could be applied
  // to the scene.
  ASSERT_EQ(hit.hit, c.expected != nullptr);
  if (!hit.hit) {
    return;
  }
  EXPECT_EQ(hit.collider, scene.*c.expected);
  EXPECT_NEAR(hit.distance, c.distance, 1e-3);
  // Steps the expected distance along the unit direction, so the point is checked separately from
  // the reported distance.
  const glm::dvec3 expected_point = c.from + glm::normalize(c.to - c.from) * c.distance;
  EXPECT_NEAR(glm::distance(hit.point, expected_point), 0.0, 1e-3);
  EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0.0F, 1e-3F);
  // Also holds for the wall and ground, which were added without a body: the hit must report the
  // same owner as collider_body does.
  EXPECT_EQ(hit.body, scene.world.collider_body(hit.collider));
}

INSTANTIATE_TEST_SUITE_P(Casts, PhysicsWorldLineCastCasesTest, ::testing::ValuesIn(cast_cases()), test::CaseNamer());

TEST(PhysicsWorldLineCastTest, disabledCollidersAreNotHit) {
  CastScene scene;
  scene.world.set_collider_enabled(scene.wall, false);
  const LineHit hit = scene.world.line_cast(glm::dvec3(0.0), glm::dvec3(0.0, 0.0, 30.0));
  ASSERT_TRUE(hit.hit);
  // With the wall off, the next solid on the line is the crate's front box, again past the
  // trigger.
  EXPECT_EQ(hit.collider, scene.crate_front);
}

// --- Kinematic flag -------------------------------------------------------------

TEST(PhysicsWorldKinematicTest, freezesMidFallAndReleasesAsDynamic) {
  PhysicsWorld world;
  (void)world.add_static_collider(box_collider(glm::vec3(10.0F, 0.5F, 10.0F), glm::dvec3(0.0, -0.5, 0.0)));
  BodyDesc desc;
  desc.position = {0.0, 20.0, 0.0};
  const BodyId ball = world.create_body(desc);
  SphereShape sphere{0.5F};
  ColliderDesc collider;
  collider.shape = sphere;
  (void)world.add_collider(ball, collider);

  for (int i = 0; i < 30; ++i) {
    world.step(kStep);
  }
  // Proves that the ball is really falling after 0.6 s; freezing a body at rest would show
  // nothing.
  ASSERT_LT(world.linear_velocity(ball).y, -1.0F);
  world.set_kinematic(ball, true);
  EXPECT_EQ(world.body_type(ball), BodyType::Kinematic);
  // Read before any step, so the switch to kinematic itself must clear the velocity.
  EXPECT_EQ(world.linear_velocity(ball), glm::vec3(0.0F));
  const glm::dvec3 frozen = world.pose(ball).position;
  for (int i = 0; i < 50; ++i) {
    world.step(kStep);
  }
  // Exact equality on purpose: over one second a kinematic body given no target must not drift at
  // all under gravity.
  EXPECT_EQ(world.pose(ball).position, frozen);
  EXPECT_EQ(world.linear_velocity(ball), glm::vec3(0.0F));

  world.set_kinematic(ball, false);
  EXPECT_EQ(world.body_type(ball), BodyType::Dynamic);
  for (int i = 0; i < 10; ++i) {
    world.step(kStep);
  }
  EXPECT_LT(world.pose(ball).position.y, frozen.y - 0.1);
  // The velocity was zero while frozen, so this speed must have been gained in the 0.2 s since the
  // release, which shows gravity acts on the ball again.
  EXPECT_LT(world.linear_velocity(ball).y, -1.0F);
}

TEST(PhysicsWorldKinematicTest, movingKinematicBodyPushesDynamicOnes) {
  PhysicsWorld world(WorldSettings{glm::vec3(0.0F)});
  BodyDesc pusher_desc;
  pusher_desc.type = BodyType::Kinematic;
  const BodyId pusher = world.create_body(pusher_desc);
  (void)world.add_collider(pusher, box_collider(glm::vec3(0.5F)));
  BodyDesc crate_desc;
  // The faces start 0.5 m apart: the pusher's is at x = 0.5 and the crate's at 1.0. With no
  // gravity the crate moves only if pushed.
  crate_desc.position = {1.5, 0.0, 0.0};
  const BodyId crate = world.create_body(crate_desc);
  (void)world.add_collider(crate, box_collider(glm::vec3(0.5F)));

  // Starts at 1 so that the first step already moves. Each target is 0.05 m further on, which over
  // 0.02 s is 2.5 m/s, and the fiftieth is x = 2.5. The target is set before every step.
  for (int i = 1; i <= 50; ++i) {
    world.move_kinematic(pusher, glm::dvec3(0.05 * i, 0.0, 0.0), kIdentity);
    world.step(kStep);
  }
  EXPECT_NEAR(world.pose(pusher).position.x, 2.5, 1e-9);
  // Touching boxes have centres 1 m apart, so the crate should be near 3.5 or beyond; the bound of
  // 3.0 leaves room for contact overlap yet is far from its start at 1.5.
  EXPECT_GT(world.pose(crate).position.x, 3.0);
  EXPECT_NEAR(world.linear_velocity(pusher).x, 2.5F, 1e-3F);
}

// --- Centre of mass -------------------------------------------------------------

TEST(PhysicsWorldBodiesTest, centreOfMassFollowsTheCollidersAndKeepsTheOrigin) {
  PhysicsWorld world(WorldSettings{glm::vec3(0.0F)});
  BodyDesc desc;
  desc.position = {5.0, 1.0, 0.0};
  const BodyId body = world.create_body(desc);
  (void)world.add_collider(body, box_collider(glm::vec3(1.0F), glm::dvec3(0.0, 0.0, 0.0)));
  // Volume-weighted: a box of a quarter the volume, 5 m up.
  (void)world.add_collider(body, box_collider(glm::vec3(0.5F, 0.5F, 1.0F), glm::dvec3(0.0, 5.0, 0.0)));
  // The volumes are 2 * 2 * 2 = 8 at height 0 and 1 * 1 * 2 = 2 at height 5, giving (8 * 0 + 2 *
  // 5) / 10 = 1. The result is relative to the body's origin: the body itself stands at (5, 1, 0).
  EXPECT_NEAR(glm::distance(world.center_of_mass(body), glm::vec3(0.0F, 1.0F, 0.0F)), 0.0F, 1e-5F);
  world.set_center_of_mass(body, glm::vec3(0.0F, -1.0F, 0.0F));
  EXPECT_EQ(world.center_of_mass(body), glm::vec3(0.0F, -1.0F, 0.0F));
  // Moving the centre of mass must not shift the reported pose, which is that of the body's
  // origin.
  EXPECT_NEAR(glm::distance(world.pose(body).position, desc.position), 0.0, 1e-9);

  // A push through the centre of mass moves the body without turning it.
  world.add_impulse(body, glm::vec3(1.0F, 0.0F, 0.0F));
  for (int i = 0; i < 50; ++i) {
    world.step(kStep);
  }
  const Pose moved = world.pose(body);
  EXPECT_GT(moved.position.x, desc.position.x + 0.001);
  // Takes the absolute value because q and -q are the same rotation; a result of 1 means no turn.
  EXPECT_NEAR(std::abs(glm::dot(moved.rotation, kIdentity)), 1.0F, 1e-6F);
  // An empty optional drops the override and returns to the value worked out from the colliders,
  // again without moving the body.
  world.set_center_of_mass(body, std::nullopt);
  EXPECT_NEAR(glm::distance(world.center_of_mass(body), glm::vec3(0.0F, 1.0F, 0.0F)), 0.0F, 1e-5F);
  EXPECT_NEAR(glm::distance(world.pose(body).position, moved.position), 0.0, 1e-9);
}

// --- Bad data and stale handles -------------------------------------------------

// A collider the world cannot take, added to a world holding one dynamic body, and
// the words its log line has.
struct RefusalCase {
  const char* name;
  // A plain function pointer, so the case's lambdas must capture nothing; they get the world and
  // body as arguments.
  ColliderId (*add)(PhysicsWorld& world, BodyId body);
  const char* logged;
};
TR_PRINT_CASE_BY_NAME(RefusalCase)

class PhysicsWorldRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PhysicsWorldRefusalTest, badCollidersAreRefusedWithALogLine) {
  const RefusalCase& c = GetParam();
  PhysicsWorld world;
  // Needed by the case that adds a mesh to a dynamic body; the others leave it alone.
  const BodyId body = world.create_body(BodyDesc{});  // dynamic, of 1 kg
  // Cleared after the body is made, so a match can come only from the refused collider.
  Log::global().clear_history();
  EXPECT_FALSE(c.add(world, body).valid());
  EXPECT_TRUE(Log::global().contains(c.logged));
  // A good step after the refusal shows that the rejected collider left the world able to run.
  world.step(kStep);
  EXPECT_EQ(world.step_count(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Colliders, PhysicsWorldRefusalTest,
                         ::testing::Values(RefusalCase{"mesh index out of range",
                                                       [](PhysicsWorld& world, BodyId /*body*/) {
                                                         MeshShape broken;
                                                         broken.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
                                                         // Three vertices allow indices 0 to 2, so 7 is out
                                                         // of range.
                                                         broken.indices = {0, 1, 7};
                                                         ColliderDesc mesh;
                                                         mesh.shape = broken;
                                                         return world.add_static_collider(mesh);
                                                       },
                                                       "past its 3 vertices"},
                                           RefusalCase{"flat box",
                                                       [](PhysicsWorld& world, BodyId /*body*/) {
                                                         // The zero half extent in y leaves a box with no
                                                         // thickness.
                                                         return world.add_static_collider(
                                                             box_collider(glm::vec3(1.0F, 0.0F, 1.0F)));
                                                       },
                                                       "half extents"},
                                           RefusalCase{"mesh on a dynamic body",
                                                       [](PhysicsWorld& world, BodyId body) {
                                                         return world.add_collider(body, ground_mesh(0.0F, 5.0F));
                                                       },
                                                       "static"},
                                           RefusalCase{"mesh trigger",
                                                       [](PhysicsWorld& world, BodyId /*body*/) {
                                                         // Uses the same kind of mesh that is accepted as
                                                         // solid ground, so the trigger flag is the one
                                                         // reason for refusal.
                                                         ColliderDesc trigger = ground_mesh(0.0F, 5.0F);
                                                         trigger.is_trigger = true;
                                                         return world.add_static_collider(trigger);
                                                       },
                                                       "trigger"}),
                         test::CaseNamer());

TEST(PhysicsWorldBadInputTest, isRefusedWithALogLineAndLeavesTheWorldUsable) {
  PhysicsWorld world;
  BodyDesc dynamic;
  dynamic.mass = -5.0;
  Log::global().clear_history();
  const BodyId body = world.create_body(dynamic);
  EXPECT_TRUE(Log::global().contains("mass"));
  // The bad mass is replaced by 1 and the body is still created, so its handle serves the checks
  // below.
  EXPECT_EQ(world.mass(body), 1.0);

  const Pose before = world.pose(body);
  world.set_pose(body, glm::dvec3(std::nan(""), 0.0, 0.0), kIdentity);
  EXPECT_EQ(world.pose(body).position, before.position);
  world.step(std::nan(""));
  world.step(-0.02);
  // Neither the NaN step nor the negative one may count; the good step afterwards brings the count
  // to 1.
  EXPECT_EQ(world.step_count(), 0U);
  world.step(kStep);
  EXPECT_EQ(world.step_count(), 1U);
}

TEST(PhysicsWorldBadInputTest, nonFinitePushesAreRefusedAndSaidOncePerKind) {
  PhysicsWorld world;
  BodyDesc dynamic;
  dynamic.mass = 1.0;
  const BodyId body = world.create_body(dynamic);
  Log::global().clear_history();
  const glm::vec3 bad(std::nanf(""), 0.0F, 0.0F);
  // Thirty bad calls in all, ten of each kind, spread over ten steps, so a message repeated per
  // call or per step would show up in the counts below.
  for (int step = 0; step < 10; ++step) {
    world.add_force(body, bad);
    world.add_impulse(body, bad);
    world.set_linear_velocity(body, bad);
    world.step(kStep);
  }
  const glm::vec3 v = world.linear_velocity(body);
  // One NaN let through would spread into the velocity on the next step and stay there.
  EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  const std::vector<std::string> lines = Log::global().history();
  // Counts the log lines that contain the text, so each kind of message is checked by itself.
  const auto said = [&](const char* text) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  EXPECT_EQ(said("ignored a non-finite force"), 1);
  EXPECT_EQ(said("ignored a non-finite impulse"), 1);
  EXPECT_EQ(said("ignored a non-finite linear velocity"), 1);

  // A stale handle says nothing, whatever it is handed.
  world.destroy_body(body);
  Log::global().clear_history();
  world.add_force(body, glm::vec3(1.0F));
  world.set_linear_velocity(body, glm::vec3(1.0F));
  // A stale body gives an invalid collider without a log line, unlike the refusals of bad shapes
  // above.
  EXPECT_FALSE(world.add_collider(body, box_collider(glm::vec3(0.5F))).valid());
  EXPECT_TRUE(Log::global().history().empty());
}

TEST(PhysicsWorldHandlesTest, staleHandlesAreHarmless) {
  PhysicsWorld world;
  const BodyId body = world.create_body(BodyDesc{});
  const ColliderId box = world.add_collider(body, box_collider(glm::vec3(0.5F)));
  world.destroy_body(body);
  EXPECT_FALSE(world.contains(body));
  // Destroying a body takes its colliders with it, so the box's handle goes stale too.
  EXPECT_FALSE(world.contains(box));
  // Calls through stale handles must do nothing: destroying the box again, and posing a body that
  // is gone.
  world.destroy_collider(box);
  world.set_pose(body, glm::dvec3(1.0), kIdentity);
  EXPECT_FALSE(world.add_collider(body, box_collider(glm::vec3(0.5F))).valid());

  // The freed slots are reused under new generations; old handles stay stale.
  const BodyId reused = world.create_body(BodyDesc{});
  // Same slot but a different handle: comparing the index alone would take the old id for the new
  // body.
  EXPECT_EQ(reused.index, body.index);
  EXPECT_NE(reused, body);
  EXPECT_TRUE(world.contains(reused));
  EXPECT_FALSE(world.contains(body));
  // Shows that the world still steps after the stale calls and the reuse of the slot.
  world.step(kStep);
}

}  // namespace
}  // namespace tr
