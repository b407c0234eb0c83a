#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "tests/support/NamedCases.h"
#include "tests/support/PhysicsTestRuntime.h"
#include "world/Road.h"
#include "world/ZombieFigure.h"

namespace tr::test {
namespace {

constexpr float kSegmentLength = 40.0F;

// A road scene: the first segment at the origin, its born point at its far end, a car
// the test moves along X, and spawn-map templates with `markers` direct children each.
struct RoadScene : PhysicsTestRuntime {
  explicit RoadScene(std::vector<int> zombie_markers = {2, 3, 4}, int obstacle_markers = 3) {
    Scene& scene = *runtime.active_scene();
    auto zombie = std::make_shared<SceneObject>("Zombie");
    zombie_template = zombie.get();
    scene.add_template(zombie);
    auto obstacle = std::make_shared<SceneObject>("Obstacle");
    obstacle_template = obstacle.get();
    scene.add_template(obstacle);
    for (std::size_t k = 0; k < zombie_markers.size(); ++k) {
      zombie_maps.push_back(spawn_map("Zombies" + std::to_string(k), zombie_markers[k]));
    }
    obstacle_maps = {spawn_map("ObstaclesUnused", 1), spawn_map("Obstacles", obstacle_markers)};
    car = &scene.create_object("Car");
    SceneObject& segment = scene.create_object("Segment");
    SceneObject& born = segment.add_child("BornPoint");
    born.set_local_position(Vec3(kSegmentLength, 0.0F, 0.0F));
    road = &segment.add_component<Road>();
    road->bornPoint = &born;
    road->car = car;
    road->zombiePrefab = zombie_template;
    road->obstaclePrefab = obstacle_template;
    for (SceneObject* m : zombie_maps) {
      road->ZombieSpawnMap.emplace_back(m);
    }
    for (SceneObject* m : obstacle_maps) {
      road->ObstaclesSpawnMap.emplace_back(m);
    }
    frames(1);
  }

  SceneObject* spawn_map(const std::string& name, int markers) {
    auto map = std::make_shared<SceneObject>(name);
    for (int k = 0; k < markers; ++k) {
      map->add_child("Marker" + std::to_string(k)).set_local_position(Vec3(4.0F * static_cast<float>(k), 0.0F, 2.0F));
    }
    SceneObject* raw = map.get();
    runtime.active_scene()->add_template(map);
    return raw;
  }

  // Drives the car to `x` in 1 m steps, a frame each.
  void drive_to(float x) {
    while (car->position().x < x) {
      car->set_position(car->position() + Vec3(1.0F, 0.0F, 0.0F));
      frames(1);
    }
  }

  [[nodiscard]] std::vector<Road*> segments() const {
    std::vector<Road*> out;
    for (SceneObject* root : runtime.all_roots()) {
      if (Road* r = root->get_component<Road>()) {
        out.push_back(r);
      }
    }
    return out;
  }
  [[nodiscard]] int count(const std::string& name) const {
    int n = 0;
    for (SceneObject* root : runtime.all_roots()) {
      n += root->name() == name ? 1 : 0;
    }
    return n;
  }

  SceneObject* zombie_template = nullptr;
  SceneObject* obstacle_template = nullptr;
  std::vector<SceneObject*> zombie_maps;
  std::vector<SceneObject*> obstacle_maps;
  SceneObject* car = nullptr;
  Road* road = nullptr;
};

class RoadTest : public ::testing::Test {
 protected:
  // The count is the run's: each test starts from a fresh run.
  void SetUp() override { Road::prefCount = 0; }
};

TEST_F(RoadTest, segmentsCloneAheadOnceAndGoBehindWithSpawnMapsByCountAndObstaclesFromTheThird) {
  RoadScene s;
  // The first segment: spawn map 0 (2 markers), no obstacles.
  EXPECT_EQ(s.count("Zombie"), 2);
  EXPECT_EQ(s.count("Obstacle"), 0);
  EXPECT_EQ(s.road->asd->name(), "Zombies0");
  s.drive_to(11.0F);
  s.frames(1);  // a copy starts in the frame after the one that made it
  EXPECT_TRUE(s.road->created);
  EXPECT_EQ(Road::prefCount, 1);
  ASSERT_EQ(s.segments().size(), 2U);
  Road* second = s.segments()[1];
  EXPECT_FALSE(second->created);
  EXPECT_EQ(second->object().position().x, kSegmentLength);
  EXPECT_EQ(second->car.get(), s.car);
  EXPECT_EQ(second->asd->name(), "Zombies1");
  EXPECT_EQ(s.count("Zombie"), 2 + 3);
  EXPECT_EQ(s.count("Obstacle"), 0);  // the second segment saw a count of 1
  s.drive_to(20.0F);
  EXPECT_EQ(s.segments().size(), 2U) << "a segment creates one successor only";
  s.drive_to(kSegmentLength + 11.0F);
  s.frames(1);
  // The third: spawn map 2 and obstacles, each turned to (90, 0, 0).
  ASSERT_EQ(s.segments().size(), 2U) << "the first segment went when the car was 10 m past its born point";
  Road* third = s.segments()[1];
  EXPECT_EQ(third->asd->name(), "Zombies2");
  EXPECT_EQ(s.count("Obstacle"), 3);
  ASSERT_TRUE(third->bbb);
  EXPECT_NEAR(third->bbb->euler_angles().x, 90.0F, 1e-3F);
  EXPECT_NEAR(std::abs(third->aaa->local_scale().z), 1.0F, 1e-6F);
  // Every later segment keeps using the last zombie map.
  s.drive_to(4.0F * kSegmentLength + 11.0F);
  s.frames(1);
  EXPECT_EQ(Road::prefCount, 5);
  EXPECT_EQ(s.segments().back()->asd->name(), "Zombies2");
}

TEST_F(RoadTest, zombiesStandAtTheMapsMarkersTurnedByAWholeAngleFrom220To309) {
  RoadScene s({6});
  int placed = 0;
  for (SceneObject* root : s.runtime.all_roots()) {
    if (root->name() != "Zombie") {
      continue;
    }
    ++placed;
    const float yaw = root->euler_angles().y;
    const float turned = yaw < 0.0F ? yaw + 360.0F : yaw;
    EXPECT_GE(turned, 219.999F);
    EXPECT_LT(turned, 309.001F);
    EXPECT_NEAR(turned, std::round(turned), 1e-2F);
    EXPECT_NEAR(root->position().z, 2.0F, 1e-5F);
  }
  EXPECT_EQ(placed, 6);
}

TEST_F(RoadTest, aSpawnMapWithNestedMarkersPlacesObjectsOnlyAtItsDirectChildren) {
  RoadScene s({0});
  EXPECT_EQ(s.count("Zombie"), 0) << "a map without markers spawns nothing";
  // A map whose one marker has two children of its own counts three transforms below
  // the root, but there is one place to put a zombie.
  SceneObject* nested = s.zombie_maps[0];
  SceneObject& marker = nested->add_child("Marker");
  marker.add_child("Inner0");
  marker.add_child("Inner1");
  EXPECT_EQ(transform_count(*nested), 4U);
  Road::prefCount = 0;
  s.runtime.copy_template(s.road->object(), Vec3(500.0F, 0.0F, 0.0F), Quat(1, 0, 0, 0));
  s.frames(1);
  EXPECT_EQ(s.count("Zombie"), 1);
}

TEST_F(RoadTest, aSecondPlayInTheSameRunStartsFromTheCountTheFirstLeft) {
  {
    RoadScene first;
    first.drive_to(kSegmentLength + 11.0F);
    EXPECT_EQ(Road::prefCount, 2);
  }
  RoadScene second;  // a new scene, the same run
  EXPECT_EQ(second.road->asd->name(), "Zombies2");
  EXPECT_EQ(second.count("Obstacle"), 3) << "its first segment already has obstacles";
}

TEST_F(RoadTest, fiveKilometresKeepSegmentsAndWhatTheyPlacedBounded) {
  RoadScene s({5, 6, 8}, 4);
  // Zombies as falling bodies on a long ground and obstacles as blocks, as on the
  // road itself, so what the physics world steps every frame is counted too.
  s.ground(12000.0F, 40.0F, Vec3(5000.0F, 0.0F, 0.0F));
  s.zombie_template->add_component<RigidBody>().mass = 45.0F;
  s.zombie_template->add_component<BoxCollider>().size = Vec3(0.5F, 1.8F, 0.34F);
  s.obstacle_template->add_component<BoxCollider>().size = Vec3(1.0F, 1.0F, 1.0F);
  std::size_t most_segments = 0;
  std::size_t most_roots = 0;
  // The per-frame work: the bodies the physics world moves each frame, the largest
  // seen in each kilometre.
  std::vector<std::size_t> most_bodies(5, 0);
  while (s.car->position().x < 5000.0F) {
    s.drive_to(s.car->position().x + 1.0F);
    most_segments = std::max(most_segments, s.segments().size());
    most_roots = std::max(most_roots, s.runtime.all_roots().size());
    std::size_t bodies = 0;
    for (SceneObject* root : s.runtime.all_roots()) {
      for (RigidBody* body : root->get_components_in_children<RigidBody>(true)) {
        bodies += body->registered() ? 1U : 0U;
      }
    }
    const auto km = std::min<std::size_t>(4U, static_cast<std::size_t>(s.car->position().x / 1000.0F));
    most_bodies[km] = std::max(most_bodies[km], bodies);
  }
  EXPECT_GT(Road::prefCount, 120);
  EXPECT_LE(most_segments, 2U);
  // A segment's own (map, 8 zombies, map, 4 obstacles) and the one before's, at most
  // three segments' worth, the car and the segments.
  EXPECT_LE(most_roots, 3U * 15U + 5U);
  // At most three segments' zombies are in the world at once, and the last kilometre
  // steps no more of them than the first.
  EXPECT_GT(most_bodies[0], 0U);
  EXPECT_LE(most_bodies[0], 3U * 8U);
  for (std::size_t km = 1; km < most_bodies.size(); ++km) {
    EXPECT_LE(most_bodies[km], most_bodies[0]) << "kilometre " << km + 1;
  }
  for (SceneObject* root : s.runtime.all_roots()) {
    if (root->name() == "Zombie") {
      EXPECT_GT(root->position().x, s.car->position().x - 3.0F * kSegmentLength);
    }
  }
}

// A zombie figure standing on the ground and a 2 t block driven into it at a held
// speed; the figure's highest point and fastest spin over the following second.
struct Strike {
  const char* name;
  float speed;  // m/s
  bool thrown;
  float lowest_peak;   // m, lowest allowed height of the figure's base
  float highest_peak;  // m
};
TR_PRINT_CASE_BY_NAME(Strike)

class ZombieStrikeTest : public ::testing::TestWithParam<Strike>, public PhysicsTestRuntime {};

TEST_P(ZombieStrikeTest, aHitThrowsTheFigureUpAndTumblingByItsSpeed) {
  const Strike& c = GetParam();
  ground();
  SceneObject& zombie = object("Zombie", Vec3(0.0F, 0.0F, 0.0F));
  auto& body = zombie.add_component<RigidBody>();
  body.mass = 45.0F;
  body.friction = 1.0F;
  body.angular_drag = 0.3F;
  auto& box = zombie.add_component<BoxCollider>();
  box.center = Vec3(0.0F, 0.9F, 0.0F);
  box.size = Vec3(0.34F, 1.8F, 0.5F);
  auto& figure = zombie.add_component<ZombieFigure>();
  SceneObject& car = object("Car", Vec3(-3.0F, 1.0F, 0.0F));
  auto& car_body = car.add_component<RigidBody>();
  car_body.mass = 2000.0F;
  car.add_component<BoxCollider>().size = Vec3(4.0F, 1.4F, 2.0F);
  steps(5);
  float peak = 0.0F;
  float spin = 0.0F;
  for (int k = 0; k < 60; ++k) {
    // The vehicle is driven: its speed holds through the hit.
    car_body.set_velocity(Vec3(c.speed, 0.0F, 0.0F));
    steps(1);
    peak = std::max(peak, zombie.position().y);
    spin = std::max(spin, glm::length(body.angular_velocity()));
  }
  EXPECT_EQ(figure.thrown, c.thrown);
  EXPECT_GE(peak, c.lowest_peak);
  EXPECT_LE(peak, c.highest_peak);
  if (c.thrown) {
    EXPECT_GT(spin, 2.0F);
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, ZombieStrikeTest,
                         ::testing::Values(Strike{"walkingPaceOnlyShoves", 2.0F, false, 0.0F, 0.3F},
                                           Strike{"townSpeedLiftsALittle", 8.0F, true, 0.1F, 1.0F},
                                           Strike{"highwaySpeedThrowsItHigh", 20.0F, true, 1.5F, 8.0F}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tr::test
