#include "world/Road.h"

#include <algorithm>
#include <random>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace tr {

std::int32_t Road::prefCount = 0;

void Road::describe(Describe<Road>& d) {
  d.name("Road");
  d.field("bornPoint", &Road::bornPoint);
  d.field("car", &Road::car);
  d.field("zombiePrefab", &Road::zombiePrefab);
  d.field("obstaclePrefab", &Road::obstaclePrefab);
  d.field("tmp", &Road::tmp);
  d.field("ZombieSpawnMap", &Road::ZombieSpawnMap);
  d.field("ObstaclesSpawnMap", &Road::ObstaclesSpawnMap);
  d.field("created", &Road::created);
  d.field("asd", &Road::asd);
  d.field("aaa", &Road::aaa);
  d.field("bbb", &Road::bbb);
  d.field("Zombies", &Road::Zombies);
}

std::size_t transform_count(const SceneObject& root) {
  std::size_t n = 1;
  for (const auto& child : root.children()) {
    n += transform_count(*child);
  }
  return n;
}

namespace {

// Markers of a spawn map: one object is placed per transform below the root, each at
// the root's child of that index. A map whose markers have children of their own
// counts more transforms than it has markers; the extra ones have nowhere to go and
// are skipped, with one line in the log.
std::size_t marker_count(const SceneObject& map, const char* what) {
  const std::size_t below = transform_count(map) - 1;
  const std::size_t markers = map.children().size();
  if (below > markers) {
    report_error("Road", what, " spawn map ", map.name(), " has markers with children; ", below - markers,
                 " object(s) not placed");
  }
  return std::min(below, markers);
}

}  // namespace

void Road::on_start() {
  spawn_zombies();
  if (prefCount < 2) {
    return;
  }
  spawn_obstacles();
}

void Road::spawn_zombies() {
  if (ZombieSpawnMap.empty()) {
    return;
  }
  Runtime& runtime = Runtime::current();
  const auto last = static_cast<std::int32_t>(ZombieSpawnMap.size()) - 1;
  const SceneObject* map = ZombieSpawnMap[static_cast<std::size_t>(std::clamp(prefCount, 0, last))].get();
  if (map == nullptr) {
    return;
  }
  asd = &runtime.copy_template(*map, object().position(), map->local_rotation());
  placed_.emplace_back(asd.get());
  if (!zombiePrefab) {
    return;
  }
  std::uniform_int_distribution<int> turn(220, 309);
  const std::size_t n = marker_count(*asd, "zombie");
  for (std::size_t k = 0; k < n; ++k) {
    const Vec3 at = asd->children()[k]->position();
    const Quat yaw = glm::angleAxis(glm::radians(static_cast<float>(turn(runtime.random()))), Vec3(0.0F, 1.0F, 0.0F));
    SceneObject& zombie = runtime.copy_template(*zombiePrefab, at, zombiePrefab->local_rotation() * yaw);
    placed_.emplace_back(&zombie);
  }
}

void Road::spawn_obstacles() {
  if (ObstaclesSpawnMap.size() < 2 || !ObstaclesSpawnMap[1]) {
    report_error({"Road", object().path()}, "ObstaclesSpawnMap needs a second entry; no obstacles placed");
    return;
  }
  Runtime& runtime = Runtime::current();
  const SceneObject& map = *ObstaclesSpawnMap[1];
  aaa = &runtime.copy_template(map, object().position(), map.local_rotation());
  placed_.emplace_back(aaa.get());
  const float mirror = std::bernoulli_distribution(0.5)(runtime.random()) ? 1.0F : -1.0F;
  aaa->set_local_scale(Vec3(1.0F, 1.0F, mirror));
  if (!obstaclePrefab) {
    return;
  }
  const std::size_t m = marker_count(*aaa, "obstacle");
  for (std::size_t k = 0; k < m; ++k) {
    bbb = &runtime.copy_template(*obstaclePrefab, aaa->children()[k]->position(),
                                 quat_from_euler_degrees(Vec3(90.0F, 0.0F, 0.0F)));
    placed_.emplace_back(bbb.get());
  }
}

void Road::on_frame() {
  if (!car || car->destroyed()) {
    return;
  }
  Runtime& runtime = Runtime::current();
  const float car_x = car->position().x;
  if (car_x - object().position().x > 10.0F && !created && bornPoint) {
    SceneObject& copy = runtime.copy_template(object(), bornPoint->position(), object().rotation());
    tmp = &copy;
    if (Road* next = copy.get_component<Road>()) {
      next->car = car;
      next->created = false;
      // A copy of a component copies its bookkeeping too; the new segment answers
      // only for what it places itself.
      next->placed_.clear();
      next->inherited_.clear();
    }
    created = true;
    prefCount += 1;
  }
  if (bornPoint && car_x - bornPoint->position().x > 10.0F && !object().destroyed()) {
    hand_over();
    runtime.destroy(object());
  }
}

void Road::hand_over() {
  const float car_x = car && !car->destroyed() ? car->position().x : 0.0F;
  Road* next = tmp && !tmp->destroyed() ? tmp->get_component<Road>() : nullptr;
  Runtime& runtime = Runtime::current();
  // What the segment before placed goes now when it lies behind the car; what is
  // still near (a body thrown ahead) is handed on with this segment's own.
  for (Ref<SceneObject>& r : inherited_) {
    SceneObject* o = r.get();
    if (o == nullptr || o->destroyed()) {
      continue;
    }
    if (next == nullptr || car_x - o->position().x > kLeftBehind) {
      runtime.destroy(*o);
    } else {
      next->inherited_.push_back(r);
    }
  }
  inherited_.clear();
  for (Ref<SceneObject>& r : placed_) {
    if (r && !r->destroyed()) {
      if (next != nullptr) {
        next->inherited_.push_back(r);
      }
    }
  }
  placed_.clear();
}

}  // namespace tr
