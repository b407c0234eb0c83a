#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "world/CityPlan.h"

namespace tr {

// Builds the city of a data file (content/cities/, format in world/CityLayout.h) under
// its object when it is created: roads with their markings, pavements, buildings,
// parks, trees and street lights as MeshRenderers (each lamp with a point light for the
// night, off by day) sharing one Material per look, with static colliders (tree trunks
// and lamp posts as thin cylinders on the street props' layer, the trees' crowns none);
// invisible walls round the city on layer 13; the sun and the sky;
// the traffic lanes (TrafficWaypoint) and pavement loops (PedestrianWaypoint), with
// copies of the traffic car and pedestrian templates placed on them; and the player's
// start pose, written into `startPoint`. Place it before the gameplay handler in the
// scene so the start pose is set when the player's vehicle is made.
//
// A file that cannot be read or is malformed is logged and leaves a plain ground, so
// the scene still drives.
class CityBuilder final : public ComponentOf<CityBuilder> {
 public:
  static void describe(Describe<CityBuilder>& d);
  static Instance<CityBuilder> instance;

  void on_creation() override;

  // The corners of the benchmark's route in world space, on the right lane's centre
  // line; empty when the file has none (or none was read).
  [[nodiscard]] const std::vector<Vec3>& route() const { return route_; }
  [[nodiscard]] const CityPlan& plan() const { return plan_; }
  // False when the file could not be used (the fallback ground was built instead).
  [[nodiscard]] bool built() const { return built_; }
  // The layout the city was built from; null for the fallback ground.
  [[nodiscard]] const CityLayout* layout() const { return layout_ ? &*layout_ : nullptr; }
  // A point of the city's own frame in world space (the city object may be moved).
  [[nodiscard]] Vec3 to_world(const Vec3& local) const;
  // The sun's light, and the street lamps' lights (off until night; the day/night
  // toggle switches them).
  [[nodiscard]] Light* sun() const { return sun_.get(); }
  [[nodiscard]] const std::vector<Ref<Light>>& street_lights() const { return street_lights_; }

  std::string cityFile;
  Ref<SceneObject> startPoint;
  Ref<SceneObject> trafficParent;
  Ref<SceneObject> pedestriansParent;
  Ref<SceneObject> trafficCar;
  Ref<SceneObject> pedestrian;
  // A second pedestrian template: when set, every other pedestrian is a copy of it.
  Ref<SceneObject> femalePedestrian;

 private:
  void build(const CityLayout& layout);
  void build_fallback();
  void make_materials(const CityLayout& layout);
  void make_sun(const CityLayout& layout);
  void add_street_light(SceneObject& lamp);
  void make_waypoints();
  void make_traffic(const std::vector<SceneObject*>& lanes, const std::vector<SceneObject*>& walks);
  SceneObject& group(const std::string& name);

  CityPlan plan_;
  std::optional<CityLayout> layout_;
  std::vector<Vec3> route_;
  bool built_ = false;
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<std::pair<std::string, SceneObject*>> groups_;
  Ref<Light> sun_;
  std::vector<Ref<Light>> street_lights_;
};

}  // namespace tr
