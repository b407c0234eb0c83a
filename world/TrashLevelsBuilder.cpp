/*
 * Places each trash level's bay in the city and builds its scene objects, then answers where a
 * vehicle must drive to reach one. on_creation parses the level table, works out every bay in the
 * city's own frame, keeps that copy for routing and a world-space copy for building, and hands the
 * finished levels to the missions component. route_to_bay later takes a pose into the city's
 * frame, searches the lanes there and brings the points back to world space. The level objects and
 * both bay lists share one index, the entry's place in the table, so they must grow together.
 */
#include "world/TrashLevelsBuilder.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextFile.h"
#include "platform/physics/BoxCollider.h"
#include "platform/vehicle/VehicleController.h"
#include "world/CityBuilder.h"

namespace tr {

Instance<TrashLevelsBuilder> TrashLevelsBuilder::instance;

namespace {

constexpr float kLineWidth = 0.18F;
constexpr float kLineHeight = 0.035F;  // just above the road's own markings

// Positive angles turn +Z towards +X: yaw 0 faces +Z and yaw 90 faces +X, the same convention as
// TrashBay's yaw.
Quat yaw_rotation(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0.0F, 1.0F, 0.0F)); }

// The painted outline of the volume: the template's four lines, placed on its edges.
void outline(SceneObject& markings, const Vec3& volume) {
  // A volume 6 m wide and 10 m long gives hx 3 and hz 5: the side lines lie at x -3 and 3 with
  // length 10, the end lines at z -5 and 5 with length 6.
  const float hx = volume.x * 0.5F;
  const float hz = volume.z * 0.5F;
  const struct {
    const char* name;
    Vec3 at;
    Vec3 scale;
  } lines[] = {
      {"Left", {-hx, kLineHeight, 0.0F}, {kLineWidth, 1.0F, volume.z}},
      {"Right", {hx, kLineHeight, 0.0F}, {kLineWidth, 1.0F, volume.z}},
      {"Front", {0.0F, kLineHeight, hz}, {volume.x, 1.0F, kLineWidth}},
      {"Back", {0.0F, kLineHeight, -hz}, {volume.x, 1.0F, kLineWidth}},
  };
  for (const auto& line : lines) {
    // A line the template does not have is skipped; the others are still placed.
    if (SceneObject* part = markings.find_child(line.name)) {
      part->set_local_position(line.at);
      part->set_local_scale(line.scale);
    }
  }
}

}  // namespace

void TrashLevelsBuilder::describe(Describe<TrashLevelsBuilder>& d) {
  d.name("TrashLevelsBuilder");
  d.field("levelsFile", &TrashLevelsBuilder::levelsFile);
  d.field("bayTemplate", &TrashLevelsBuilder::bayTemplate);
  d.field("parkedCarTemplate", &TrashLevelsBuilder::parkedCarTemplate);
  d.field("levelsParent", &TrashLevelsBuilder::levelsParent);
  d.field("missions", &TrashLevelsBuilder::missions);
}

void TrashLevelsBuilder::on_creation() {
  // Set before the checks below, so the instance can be reached even when no level was built; its
  // bay lists are then empty.
  instance = this;
  Runtime& runtime = Runtime::current();
  const CityLayout* city = CityBuilder::instance ? CityBuilder::instance->layout() : nullptr;
  if (city == nullptr) {
    report_error("TrashLevelsBuilder", "the city was not built from a layout; there are no trash levels");
    return;
  }
  // parkedCarTemplate is not required: without it make_level builds the levels with no parked
  // cars.
  if (!bayTemplate || !levelsParent || !missions) {
    report_error({"TrashLevelsBuilder", object().path()}, "bayTemplate, levelsParent and missions must be set");
    return;
  }
  const auto text = read_text_file(runtime.content_dir() / levelsFile);
  if (!text) {
    report_error("TrashLevelsBuilder", "cannot read the level table ", levelsFile, "; there are no trash levels");
    return;
  }
  const TrashLevelTableResult parsed = parse_trash_levels(*text, levelsFile);
  if (!parsed.table) {
    report_error("TrashLevelsBuilder", parsed.error, "; there are no trash levels");
    return;
  }
  const Vec3 truck = description_for(VehicleKind::Truck).chassis_half_extents;
  std::vector<Ref<SceneObject>> levels;
  for (std::size_t n = 0; n < parsed.table->levels.size(); ++n) {
    const TrashBayEntry& entry = parsed.table->levels[n];
    if (!has_trash_bay_road(*city, entry.i, entry.j, entry.heading)) {
      report_error("TrashLevelsBuilder", levelsFile, ": levels[", n,
                   "].road: no road leaves that junction that way; the level is left empty");
      // An unusable entry still takes its place in all three lists, or every later level would
      // move down one number. The default bay's zero volume is what route_to_bay recognises as "no
      // bay".
      bays_.push_back(TrashBay{});
      local_bays_.push_back(TrashBay{});
      levels.push_back(&levelsParent->add_child("Level" + std::to_string(n)));
      levels.back()->set_active(false);
      continue;
    }
    TrashBay bay = place_trash_bay(*city, entry, truck);
    // Stored before the conversions below, because the lane search works on the city's plan, which
    // is in this frame.
    local_bays_.push_back(bay);
    bay.centre = CityBuilder::instance->to_world(bay.centre);
    bay.basket = CityBuilder::instance->to_world(bay.basket);
    bay.approach = CityBuilder::instance->to_world(bay.approach);
    for (Vec3& car : bay.parked) {
      car = CityBuilder::instance->to_world(car);
    }
    levels.push_back(&make_level(n, bay));
    bays_.push_back(bay);
  }
  // Replaces whatever the list held. The early returns above leave it untouched.
  missions->Levels = levels;
}

std::vector<Vec3> TrashLevelsBuilder::route_to_bay(std::size_t level, const Vec3& from, const Vec3& heading) const {
  // The index check comes first, since the volume test reads local_bays_[level].
  if (level >= local_bays_.size() || glm::length(local_bays_[level].volume) == 0.0F || !CityBuilder::instance) {
    return {};
  }
  // A position takes w = 1 and so loses the city's offset; a direction takes w = 0 and is only
  // turned. With the city moved 100 m along X, a vehicle at x 130 becomes x 30 while its heading
  // stays the same.
  const glm::mat4 to_city = glm::inverse(CityBuilder::instance->object().world_matrix());
  const Vec3 local_from = Vec3(to_city * glm::vec4(from, 1.0F));
  const Vec3 local_heading = Vec3(to_city * glm::vec4(heading, 0.0F));
  std::vector<Vec3> route =
      trash_bay_route(CityBuilder::instance->plan(), local_from, local_heading, local_bays_[level]);
  for (Vec3& point : route) {
    point = CityBuilder::instance->to_world(point);
  }
  return route;
}

// Expects the bay in world space: the copies and the container are placed by world position,
// although they hang under the level object.
SceneObject& TrashLevelsBuilder::make_level(std::size_t number, const TrashBay& bay) {
  Runtime& runtime = Runtime::current();
  SceneObject& level = levelsParent->add_child("Level" + std::to_string(number));
  // Built inactive: only the chosen level becomes live, so only its bay reacts and
  // only its ArrowTarget marks the truck arrow's goal.
  level.set_active(false);
  SceneObject& copy = runtime.copy_template(*bayTemplate, bay.centre, yaw_rotation(bay.yaw), &level);
  copy.set_name("Bay");
  // The bay's volume is on its own object, where the trigger calls arrive.
  if (auto* box = copy.get_component<BoxCollider>()) {
    box->size = bay.volume;
    // The bay's origin is on the ground, so the box is raised by half its height: a volume 4 m
    // high gets its centre at y 2 and reaches from 0 to 4.
    box->center = Vec3(0.0F, bay.volume.y * 0.5F, 0.0F);
  }
  if (SceneObject* markings = copy.find_child("Markings")) {
    outline(*markings, bay.volume);
  }
  if (SceneObject* basket = copy.find_child("Basket")) {
    // Set after the copy has been placed, since moving the bay afterwards would carry the
    // container along with it.
    basket->set_position(bay.basket);
  }
  for (std::size_t k = 0; k < bay.parked.size() && parkedCarTemplate; ++k) {
    SceneObject& car = runtime.copy_template(*parkedCarTemplate, bay.parked[k], yaw_rotation(bay.yaw), &level);
    car.set_name("ParkedCar" + std::to_string(k));
  }
  return level;
}

}  // namespace tr
