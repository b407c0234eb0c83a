#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Reflection.h"

namespace tr {

// One segment of an endless road along the world X axis. When the car is more than
// 10 m past the segment's start it copies the whole segment to its `bornPoint` (once);
// when the car is more than 10 m past `bornPoint` the segment destroys itself. Each
// segment, as it starts, places a copy of a zombie spawn map (the `prefCount`-th, the
// last one repeating) with a zombie at each of the map's markers, and from the third
// segment on a copy of the obstacle spawn map, mirrored along Z half of the time, with
// an obstacle at each marker. `prefCount` counts the segments made so far and is never
// reset, so a second road in the same run goes on from where the first one stopped.
//
// What a segment placed outlives it by one segment: when it goes, its successor takes
// the spawn maps, zombies and obstacles over and destroys those left behind the car
// when it goes itself, so the road keeps a bounded number of objects however far it
// is driven.
class Road final : public ComponentOf<Road> {
 public:
  static void describe(Describe<Road>& d);

  Ref<SceneObject> bornPoint;
  Ref<SceneObject> car;
  Ref<SceneObject> zombiePrefab;
  Ref<SceneObject> obstaclePrefab;
  Ref<SceneObject> tmp;
  std::vector<Ref<SceneObject>> ZombieSpawnMap;
  std::vector<Ref<SceneObject>> ObstaclesSpawnMap;
  bool created = false;
  Ref<SceneObject> asd;
  Ref<SceneObject> aaa;
  Ref<SceneObject> bbb;
  std::vector<Ref<SceneObject>> Zombies;

  // Segments created so far in this run of the game.
  static std::int32_t prefCount;

  // How far behind the car something a gone segment placed must be before it is taken
  // away (m): far enough that a body knocked ahead of the car is never pulled out.
  static constexpr float kLeftBehind = 30.0F;

  void on_start() override;
  void on_frame() override;

  // What this segment placed and still answers for (spawn maps, zombies, obstacles).
  [[nodiscard]] const std::vector<Ref<SceneObject>>& placed() const { return placed_; }

 private:
  void spawn_zombies();
  void spawn_obstacles();
  void hand_over();

  std::vector<Ref<SceneObject>> placed_;
  std::vector<Ref<SceneObject>> inherited_;  // placed by the segment before, gone now
};

// The transforms of a tree: the object itself and all its descendants.
[[nodiscard]] std::size_t transform_count(const SceneObject& root);

}  // namespace tr
