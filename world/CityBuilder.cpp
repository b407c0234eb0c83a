/*
 * Turns a city layout file into scene objects when the component is created. The text is parsed
 * into a layout, plan_city makes a plan of it, and build walks that plan: materials, sun, meshes
 * with their colliders, boundary walls, then waypoints with the traffic that starts on them. An
 * unreadable or invalid file gives a plain ground and a sun instead. The plan uses the city's own
 * frame, so children take its coordinates as local ones, while poses for other objects go through
 * to_world. Materials and waypoints are referred to by index, so their lists must keep plan order.
 */
#include "world/CityBuilder.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextFile.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/traffic/Pedestrian.h"
#include "platform/traffic/PedestrianWaypoint.h"
#include "platform/traffic/TrafficCar.h"
#include "platform/traffic/TrafficWaypoint.h"

namespace tr {

Instance<CityBuilder> CityBuilder::instance;

namespace {

Rgba8 rgba(const Color& c) { return Rgba8::from_color(c); }

// A stripe pattern: `on` where fract(t * periods) < duty, `off` elsewhere.
bool striped(float t, float periods, float duty) { return t * periods - std::floor(t * periods) < duty; }

const Color kYellow{0.95F, 0.78F, 0.1F, 1.0F};
const Color kWhite{0.93F, 0.93F, 0.9F, 1.0F};

// The picture of a marking material: paint on the road's own colour, so the painted
// strip and the asphalt round it read as one surface.
std::shared_ptr<Texture> marking_texture(const CityMaterial& m, const Color& asphalt, const CityLayout& city) {
  // One dash and gap per 6 units of block, rounded and at least one: a block of 60 gives 10
  // periods and a texture 160 texels high.
  const float dash_periods = std::max(1.0F, std::round(city.block_size / 6.0F));
  switch (m.texture) {
    case CityTexture::CentreLine:
    case CityTexture::LaneLine: {
      const int h = static_cast<int>(dash_periods) * 16;
      auto t = Texture::create(m.name, 4, h);
      const Color paint = m.texture == CityTexture::CentreLine ? kYellow : kWhite;
      for (int y = 0; y < h; ++y) {
        // Sampling at texel centres splits each period of 16 rows evenly: rows 0 to 7 are paint, 8
        // to 15 asphalt.
        const bool on = striped((static_cast<float>(y) + 0.5F) / static_cast<float>(h), dash_periods, 0.5F);
        for (int x = 0; x < 4; ++x) {
          t->set_texel(x, y, rgba(on ? paint : asphalt));
        }
      }
      return t;
    }
    case CityTexture::CentreDouble: {
      auto t = Texture::create(m.name, 10, 2);
      for (int x = 0; x < 10; ++x) {
        // Two lines of three texels each, with asphalt between them and one asphalt texel at
        // either edge.
        const bool on = (x >= 1 && x <= 3) || (x >= 6 && x <= 8);
        for (int y = 0; y < 2; ++y) {
          t->set_texel(x, y, rgba(on ? kYellow : asphalt));
        }
      }
      return t;
    }
    case CityTexture::Crosswalk: {
      // A road 12 wide gives (12 - 1) / 1.1 = 10 stripes and 80 texels. Of the 8 texels in a
      // stripe period 4 are white, as the centres 0.5 to 3.5 lie below 0.55 * 8 = 4.4.
      const float stripes = std::max(2.0F, std::round((city.road_width - 1.0F) / 1.1F));
      const int w = static_cast<int>(stripes) * 8;
      auto t = Texture::create(m.name, w, 2);
      for (int x = 0; x < w; ++x) {
        const bool on = striped((static_cast<float>(x) + 0.5F) / static_cast<float>(w), stripes, 0.55F);
        for (int y = 0; y < 2; ++y) {
          t->set_texel(x, y, rgba(on ? kWhite : asphalt));
        }
      }
      return t;
    }
    case CityTexture::ParkingBays: {
      constexpr int kSize = 256;
      // Filled with asphalt at creation, so the loops write just the painted texels.
      auto t = Texture::create(m.name, kSize, kSize, asphalt);
      // The bays share the block's width inside its two pavements: a block of 60 with pavements of
      // 2 leaves 56, which makes 20 bays of 2.8.
      const float bays = std::max(2.0F, std::round((city.block_size - 2.0F * city.sidewalk_width) / 2.8F));
      for (int y = 0; y < kSize; ++y) {
        const float v = (static_cast<float>(y) + 0.5F) / kSize;
        // Two rows of bays facing a driving aisle in the middle.
        const bool in_row = (v > 0.08F && v < 0.36F) || (v > 0.64F && v < 0.92F);
        // A tolerance of 0.006 to each side makes these lines three of the 256 rows thick.
        const bool row_end = std::abs(v - 0.36F) < 0.006F || std::abs(v - 0.64F) < 0.006F;
        for (int x = 0; x < kSize; ++x) {
          const float u = (static_cast<float>(x) + 0.5F) / kSize;
          const bool divider = in_row && !striped(u, bays, 0.95F);
          if (divider || row_end) {
            t->set_texel(x, y, rgba(kWhite));
          }
        }
      }
      return t;
    }
    case CityTexture::Barrier: {
      // Four red and white diagonal stripes along a board.
      constexpr int kW = 128;
      constexpr int kH = 16;
      auto t = Texture::create(m.name, kW, kH);
      const Color red{0.8F, 0.1F, 0.08F, 1.0F};
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          const float u = (static_cast<float>(x) + 0.5F) / kW;
          const float v = (static_cast<float>(y) + 0.5F) / kH;
          // Each of the four periods is 32 texels long, 16 red and 16 white. The v term slants the
          // stripes: from bottom to top they shift by 0.06 of the length, about 8 texels.
          t->set_texel(x, y, rgba(striped(u + v * 0.06F, 4.0F, 0.5F) ? red : kWhite));
        }
      }
      return t;
    }
    // No picture is made here: make_materials sends Windows to windows_texture, and None ends in a
    // null texture, leaving the material with its colour alone.
    case CityTexture::Windows:
    case CityTexture::None:
      break;
  }
  return nullptr;
}

// A building face: `floors` rows of five windows on a light wall (the material's colour
// tints both), the ground floor with wider shop windows.
std::shared_ptr<Texture> windows_texture(const CityMaterial& m) {
  constexpr int kColumns = 5;
  constexpr int kCell = 16;
  // At least one floor, so the texture never has zero height. Three floors give 80 by 48 texels.
  const int floors = std::max(1, m.floors);
  const int w = kColumns * kCell;
  const int h = floors * kCell;
  auto t = Texture::create("Windows " + std::to_string(floors) + " floors", w, h, Color{0.96F, 0.96F, 0.96F, 1.0F});
  const Color glass{0.3F, 0.36F, 0.46F, 1.0F};
  const Color shop{0.22F, 0.27F, 0.34F, 1.0F};
  for (int y = 0; y < h; ++y) {
    const int floor = y / kCell;
    const int cy = y % kCell;
    for (int x = 0; x < w; ++x) {
      const int cx = x % kCell;
      if (floor == 0) {
        // Shop windows fill 14 by 10 texels of the 16 by 16 cell, the windows of the upper floors
        // 8 by 9.
        if (cy >= 2 && cy <= 11 && cx >= 1 && cx <= 14) {
          t->set_texel(x, y, rgba(shop));
        }
      } else if (cy >= 4 && cy <= 12 && cx >= 4 && cx <= 11) {
        t->set_texel(x, y, rgba(glass));
      }
    }
  }
  return t;
}

}  // namespace

void CityBuilder::describe(Describe<CityBuilder>& d) {
  d.name("CityBuilder");
  d.field("cityFile", &CityBuilder::cityFile);
  d.field("startPoint", &CityBuilder::startPoint);
  d.field("trafficParent", &CityBuilder::trafficParent);
  d.field("pedestriansParent", &CityBuilder::pedestriansParent);
  d.field("trafficCar", &CityBuilder::trafficCar);
  d.field("pedestrian", &CityBuilder::pedestrian);
  d.field("femalePedestrian", &CityBuilder::femalePedestrian);
}

void CityBuilder::on_creation() {
  instance = this;
  const std::filesystem::path file = Runtime::current().content_dir() / cityFile;
  // An empty file name counts as unreadable without a read being tried; otherwise the path would
  // be the content directory itself.
  const std::optional<std::string> text = cityFile.empty() ? std::nullopt : read_text_file(file);
  if (!text) {
    report_error("CityBuilder", "cannot read the city file ", file.string(), "; building a plain ground instead");
    build_fallback();
    return;
  }
  CityLayoutResult parsed = parse_city_layout(*text, cityFile);
  if (!parsed.layout) {
    report_error("CityBuilder", parsed.error, "; building a plain ground instead");
    build_fallback();
    return;
  }
  build(*parsed.layout);
  // Set after build has returned; both fallback paths leave before this, so `built_` does not
  // become true for the plain ground.
  layout_ = parsed.layout;
  built_ = true;
  log_info("CityBuilder: built " + parsed.layout->name + " from " + cityFile + ": " +
           std::to_string(plan_.pieces.size()) + " pieces, " + std::to_string(plan_.lanes.size()) + " lane points, " +
           std::to_string(plan_.walks.size()) + " pavement points");
}

SceneObject& CityBuilder::group(const std::string& name) {
  // Groups are children of the builder, made on first use and found by name afterwards, so pieces
  // naming the same group share one parent.
  for (const auto& [n, object] : groups_) {
    if (n == name) {
      return *object;
    }
  }
  SceneObject& made = object().add_child(name);
  groups_.emplace_back(name, &made);
  return made;
}

void CityBuilder::make_materials(const CityLayout& layout) {
  materials_.clear();
  // The marking textures paint their gaps in this colour, so it is fetched before the loop; an
  // empty plan has no asphalt entry to read.
  const Color asphalt = plan_.materials.empty() ? Color::black() : plan_.materials[kAsphalt].color;
  // Buildings of one height share their picture (their colour tints it), so the
  // renderer draws them together.
  std::map<int, std::shared_ptr<Texture>> windows;
  for (const CityMaterial& m : plan_.materials) {
    std::shared_ptr<Texture> picture;
    if (m.texture == CityTexture::Windows) {
      std::shared_ptr<Texture>& shared = windows[m.floors];
      if (shared == nullptr) {
        shared = windows_texture(m);
      }
      picture = shared;
    } else {
      picture = marking_texture(m, asphalt, layout);
    }
    // One material is added per plan entry, in the same order, because build picks them by index.
    materials_.push_back(std::make_shared<Material>(m.name, m.color, std::move(picture)));
  }
}

void CityBuilder::make_sun(const CityLayout& layout) {
  SceneObject& sun = object().add_child("Sun");
  sun.set_euler_angles(layout.sun.rotation);
  auto& light = sun.add_component<Light>();
  light.kind = LightKind::Directional;
  light.color = layout.sun.color;
  light.intensity = layout.sun.intensity;
  light.cast_shadows = true;
  sun_ = &light;
  if (layout.sky) {
    if (auto* settings = Runtime::current().system<RenderSettings>()) {
      // Changes a copy of the current sky and sets it back, so settings the layout does not name
      // keep their values.
      SkyMaterial sky = settings->sky();
      sky.top = layout.sky->top;
      sky.horizon = layout.sky->horizon;
      sky.bottom = layout.sky->bottom;
      settings->set_sky(sky);
      settings->ambient_light = layout.sky->ambient;
    }
  }
}

void CityBuilder::build(const CityLayout& layout) {
  // The plan must come first, since the later steps read `plan_`; the materials must be ready
  // before the pieces that index them.
  plan_ = plan_city(layout);
  make_materials(layout);
  make_sun(layout);
  for (const CityPiece& p : plan_.pieces) {
    SceneObject& o = group(p.group).add_child(p.name);
    o.set_local_position(p.position);
    o.set_local_euler_angles(Vec3(0.0F, p.yaw, 0.0F));
    o.set_local_scale(p.scale);
    auto& renderer = o.add_component<MeshRenderer>();
    renderer.mesh = p.mesh;
    renderer.material = materials_[static_cast<std::size_t>(p.material)].get();
    renderer.cast_shadows = p.cast_shadows;
    // Lamps are recognised by name, so a rename in the plan would leave them without a light.
    if (p.name == "Lamp") {
      add_street_light(o);
    }
    // A piece with any other collider value gets no collider at all. Posts alone are moved to the
    // street prop layer here.
    if (p.collider == CityCollider::Box) {
      o.add_component<BoxCollider>();
    } else if (p.collider == CityCollider::Post) {
      o.set_layer(kStreetPropLayer);
      o.add_component<CylinderCollider>();  // the primitive cylinder's own size
    } else if (p.collider == CityCollider::Ground) {
      auto& ground = o.add_component<MeshCollider>();
      ground.primitive = PrimitiveMesh::Plane;
    }
  }
  // Walls get a collider but no renderer, so nothing is drawn for them.
  for (const CityPiece& wall : plan_.boundaries) {
    SceneObject& o = group(wall.group).add_child(wall.name);
    o.set_layer(kBoundaryLayer);
    o.set_local_position(wall.position);
    o.set_local_scale(wall.scale);
    o.add_component<BoxCollider>();
  }
  make_waypoints();
  // The plan is in the city's own frame; the start pose and the route go out in the
  // world's.
  if (SceneObject* start = startPoint.get()) {
    start->set_position(to_world(plan_.start_position));
    // The builder's rotation comes first in the product, so the heading counts from the city's own
    // axes: a builder turned 90 degrees about y and a heading of 30 give 120.
    start->set_rotation(object().rotation() * quat_from_euler_degrees(Vec3(0.0F, plan_.start_heading, 0.0F)));
  }
  route_.clear();
  for (const Vec3& corner : plan_.route) {
    route_.push_back(to_world(corner));
  }
}

void CityBuilder::add_street_light(SceneObject& lamp) {
  // Just under the lamp's head, lighting the road below it; off until night.
  SceneObject& glow = lamp.add_child("LampLight");
  // Set in world space, so the scale of the lamp piece does not stretch the 0.6 drop.
  glow.set_position(lamp.position() - Vec3(0.0F, 0.6F, 0.0F));
  auto& light = glow.add_component<Light>();
  light.kind = LightKind::Point;
  light.color = Color{1.0F, 0.82F, 0.55F, 1.0F};
  light.intensity = 1.6F;
  light.range = 16.0F;
  light.set_enabled(false);
  // Kept in a list so that the lights can be reached later without searching the scene.
  street_lights_.emplace_back(&light);
}

// The fourth component 1 makes the matrix's translation count; with 0, a builder standing away
// from the origin would have no effect on the point.
Vec3 CityBuilder::to_world(const Vec3& local) const { return Vec3(object().world_matrix() * glm::vec4(local, 1.0F)); }

void CityBuilder::build_fallback() {
  // An empty plan means no lanes, walks or spawns; the start point is not moved on this path.
  plan_ = CityPlan{};
  materials_ = {std::make_shared<Material>("Ground", Color{0.32F, 0.5F, 0.26F, 1.0F})};
  SceneObject& ground = object().add_child("Ground");
  ground.set_local_scale(Vec3(600.0F, 1.0F, 600.0F));
  auto& renderer = ground.add_component<MeshRenderer>();
  renderer.mesh = PrimitiveMesh::Plane;
  renderer.material = materials_.front().get();
  ground.add_component<MeshCollider>().primitive = PrimitiveMesh::Plane;
  make_sun(CityLayout{});
}

void CityBuilder::make_waypoints() {
  // Every point exists before the links between them are made.
  std::vector<SceneObject*> lanes;
  lanes.reserve(plan_.lanes.size());
  SceneObject& lane_group = group("Lanes");
  for (std::size_t i = 0; i < plan_.lanes.size(); ++i) {
    SceneObject& o = lane_group.add_child("Lane " + std::to_string(i));
    o.set_local_position(plan_.lanes[i].position);
    lanes.push_back(&o);
  }
  for (std::size_t i = 0; i < plan_.lanes.size(); ++i) {
    auto& w = lanes[i]->add_component<TrafficWaypoint>();
    w.speed_limit = plan_.speed_limit;
    w.lane_width = plan_.lane_width;
    // `next` holds indices into the plan's lanes, and `lanes` has the same order: {1, 4} links to
    // Lane 1 and Lane 4. They are not range checked, so the plan must supply valid ones.
    for (const int n : plan_.lanes[i].next) {
      w.next.emplace_back(lanes[static_cast<std::size_t>(n)]);
    }
  }
  std::vector<SceneObject*> walks;
  walks.reserve(plan_.walks.size());
  SceneObject& walk_group = group("Walks");
  for (std::size_t i = 0; i < plan_.walks.size(); ++i) {
    SceneObject& o = walk_group.add_child("Walk " + std::to_string(i));
    o.set_local_position(plan_.walks[i].position);
    walks.push_back(&o);
  }
  for (std::size_t i = 0; i < plan_.walks.size(); ++i) {
    auto& w = walks[i]->add_component<PedestrianWaypoint>();
    for (const int n : plan_.walks[i].next) {
      w.next.emplace_back(walks[static_cast<std::size_t>(n)]);
    }
  }
  // Spawning comes after the links, and the spawns use the same indices to find their starting
  // points.
  make_traffic(lanes, walks);
}

void CityBuilder::make_traffic(const std::vector<SceneObject*>& lanes, const std::vector<SceneObject*>& walks) {
  Runtime& runtime = Runtime::current();
  if (const SceneObject* car = trafficCar.get()) {
    for (const CitySpawn& spawn : plan_.cars) {
      SceneObject& copy = runtime.copy_template(
          *car, to_world(spawn.position), object().rotation() * quat_from_euler_degrees(Vec3(0.0F, spawn.yaw, 0.0F)),
          trafficParent.get());
      // A copy without a TrafficCar still stands at its place but gets no starting waypoint.
      if (auto* driver = copy.get_component<TrafficCar>()) {
        driver->start_waypoint = lanes[static_cast<std::size_t>(spawn.waypoint)];
      }
    }
  } else if (!plan_.cars.empty()) {
    report_error("CityBuilder", "no traffic car template; the lanes stay empty");
  }
  if (const SceneObject* person = pedestrian.get()) {
    for (std::size_t n = 0; n < plan_.people.size(); ++n) {
      const CitySpawn& spawn = plan_.people[n];
      // Odd entries use the female template if there is one: 0 plain, 1 female, 2 plain. Without
      // it they all share `pedestrian`, which is required in either case.
      const SceneObject* look = n % 2 == 1 && femalePedestrian ? femalePedestrian.get() : person;
      SceneObject& copy = runtime.copy_template(
          *look, to_world(spawn.position), object().rotation() * quat_from_euler_degrees(Vec3(0.0F, spawn.yaw, 0.0F)),
          pedestriansParent.get());
      if (auto* walker = copy.get_component<Pedestrian>()) {
        walker->start_waypoint = walks[static_cast<std::size_t>(spawn.waypoint)];
      }
    }
  } else if (!plan_.people.empty()) {
    report_error("CityBuilder", "no pedestrian template; the pavements stay empty");
  }
}

}  // namespace tr
