#include <gtest/gtest.h>

#include <memory>

#include "tests/support/TestRuntime.h"
#include "world/Road.h"

namespace tr::test {
namespace {

constexpr float kSegmentLength = 40.0F;

// A road scene: the first segment at the origin, its born point at its far end, a car
// the test moves along X, and spawn-map templates with `markers` direct children each.
struct RoadScene : TestRuntime {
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
  std::size_t most_segments = 0;
  std::size_t most_roots = 0;
  for (float x = 0.0F; x < 5000.0F; x += 100.0F) {
    s.drive_to(x);
    most_segments = std::max(most_segments, s.segments().size());
    most_roots = std::max(most_roots, s.runtime.all_roots().size());
  }
  EXPECT_GT(Road::prefCount, 120);
  EXPECT_LE(most_segments, 2U);
  // A segment's own (map, 8 zombies, map, 4 obstacles) and the one before's, at most
  // three segments' worth, the car and the segments.
  EXPECT_LE(most_roots, 3U * 15U + 4U);
  for (SceneObject* root : s.runtime.all_roots()) {
    if (root->name() == "Zombie") {
      EXPECT_GT(root->position().x, s.car->position().x - 3.0F * kSegmentLength);
    }
  }
}

}  // namespace
}  // namespace tr::test
