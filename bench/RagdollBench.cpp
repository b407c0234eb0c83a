// Cost of one physics step of the shipped city (content/cities/eastfield.json, built by
// its CityBuilder with its traffic and pedestrians) while eight ragdolls of the game's
// template (content/templates/traffic.json) tumble at once: every quarter of a second a
// fresh one is thrown on a road near the middle of the city, taking the oldest one's
// place, so the eight are always between their throw and two seconds later.
//
// Prints p50 / p99 microseconds of the physics service's step (following the objects,
// the world's step, writing poses back, delivering trigger events) in the city without
// ragdolls and with eight. Target: p99 under 2 ms with eight. Numbers are reported, not
// asserted.

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "app/GameTypes.h"
#include "bench/Percentiles.h"
#include "bench/StepStopwatch.h"
#include "platform/core/Log.h"
#include "platform/core/MemoryStore.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneBuilder.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/traffic/Ragdoll.h"
#include "world/CityBuilder.h"

namespace {

using Clock = std::chrono::steady_clock;
using tr::Vec3;

constexpr double kStep = 0.02;
constexpr int kWarmupSteps = 100;
constexpr int kMeasuredSteps = 1500;
constexpr int kStepsBetweenThrows = 12;

class City {
 public:
  City() : runtime_(options()) {
    using namespace tr;
    runtime_.add_system(std::make_shared<tr::bench::StepStopwatch>(before_));
    runtime_.add_system(std::make_shared<PhysicsSystem>());
    runtime_.add_system(std::make_shared<tr::bench::StepStopwatch>(after_));
    register_game_types(runtime_.types());
    register_game_content(runtime_);
    runtime_.register_scene("City",
                            SceneRecipe{{"templates/traffic.json", "templates/city_life.json"}, [](SceneBuild& b) {
                                          Scene& s = b.scene();
                                          SceneObject& traffic = s.create_object("Traffic");
                                          SceneObject& people = s.create_object("Pedestrians");
                                          auto& city = s.create_object("City").add_component<CityBuilder>();
                                          city.cityFile = "cities/eastfield.json";
                                          city.trafficParent = &traffic;
                                          city.pedestriansParent = &people;
                                          city.trafficCar = s.find_template("TrafficCar");
                                          city.pedestrian = s.find_template("Pedestrian");
                                          city.femalePedestrian = s.find_template("PedestrianWoman");
                                        }});
    if (!runtime_.load_scene_now("City") || runtime_.active_scene()->find_template("Ragdoll") == nullptr) {
      throw std::runtime_error("the city or its ragdoll template did not load");
    }
    runtime_.advance(kStep);
  }

  // One frame of exactly one physics step, a ragdoll thrown first when `throw_one`;
  // the service's step in µs.
  double step(bool throw_one) {
    if (throw_one) {
      throw_ragdoll();
    }
    runtime_.advance(kStep);
    return std::chrono::duration<double, std::micro>(after_ - before_).count();
  }

  [[nodiscard]] std::size_t ragdolls() const { return tr::Ragdoll::live_count(); }

 private:
  void throw_ragdoll() {
    // Along the east-west road through the middle of the city, ahead of a truck going east.
    const Vec3 at(uniform_(rng_) * 60.0F, 0.0F, 0.0F);
    tr::SceneObject& body = runtime_.copy_template(*runtime_.active_scene()->find_template("Ragdoll"), at,
                                                   tr::Quat(1.0F, 0.0F, 0.0F, 0.0F));
    // The parts take the truck's 60 km/h and a little of a turn, as a struck walker does.
    for (tr::RigidBody* part : body.get_components_in_children<tr::RigidBody>(true)) {
      part->set_velocity(Vec3(16.7F * 1.15F, 3.0F, uniform_(rng_)));
    }
  }
  static tr::RuntimeOptions options() {
    tr::RuntimeOptions o;
    o.store = &store_;
    o.content_dir = TR_CONTENT_DIR;
    return o;
  }
  static inline tr::MemoryStore store_;
  tr::Runtime runtime_;
  Clock::time_point before_;
  Clock::time_point after_;
  std::mt19937 rng_{7};
  std::uniform_real_distribution<float> uniform_{-1.0F, 1.0F};
};

}  // namespace

int main() try {
  using tr::bench::Percentiles;
  using tr::bench::percentiles;
  tr::Log::global().set_threshold(tr::LogLevel::Error);
  City city;
  std::vector<double> calm;
  for (int i = 0; i < kWarmupSteps + kMeasuredSteps; ++i) {
    const double us = city.step(false);
    if (i >= kWarmupSteps) {
      calm.push_back(us);
    }
  }
  std::vector<double> tumbling;
  std::size_t fewest = tr::Ragdoll::kMaxLive;
  for (int i = 0; i < kWarmupSteps + kMeasuredSteps; ++i) {
    const double us = city.step(i % kStepsBetweenThrows == 0);
    if (i >= kWarmupSteps) {
      tumbling.push_back(us);
      fewest = std::min(fewest, city.ragdolls());
    }
  }
  const Percentiles c = percentiles(calm);
  const Percentiles t = percentiles(tumbling);
  std::printf("city without ragdolls: p50 %.1f us, p99 %.1f us per step\n", c.p50, c.p99);
  std::printf("city with %zu ragdolls tumbling (never fewer during the run): p50 %.1f us, p99 %.1f us per step\n",
              fewest, t.p50, t.p99);
  std::printf("target: p99 under 2000 us with eight\n");
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "ragdoll benchmark failed: %s\n", e.what());
  return 1;
}
