/*
 * Reads the side-mission table at creation and builds scene objects from it: start zones on the
 * roads, and inactive mission objects that hold a script with its gates or its arena. on_creation
 * checks the city, the templates and the table in turn and gives up with a report at the first
 * that fails, leaving the holder's lists untouched. The city must therefore have its layout before
 * this runs. Placements are computed in the city's frame and go through CityBuilder's to_world. A
 * mission's number in the table is also its trigger's index and its place in the holder's list.
 */
#include "missions/SideMissionsBuilder.h"

#include "missions/CheckPointMissionScript.h"
#include "missions/DestructionMissionScript.h"
#include "missions/DestructionStartTrigger.h"
#include "missions/MissionStartTrigger.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextFile.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "world/CityBuilder.h"
#include "world/TrashLevels.h"

namespace tr {

Instance<SideMissionsBuilder> SideMissionsBuilder::instance;

namespace {

// Takes degrees about +Y, the form in which RoadPose, Arena and ArenaBody give their yaws.
Quat yaw_rotation(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0.0F, 1.0F, 0.0F)); }

// The vehicle is set down a little above the road and settles on its wheels.
constexpr float kPoseHeight = 0.6F;

struct PropLook {
  PrimitiveMesh mesh;
  const char* material;
  const char* name;
};

// The material is given by name and looked up in the asset library when a body is made. The return
// after the switch serves a value outside the enum.
PropLook look_of(PropKind kind) {
  switch (kind) {
    case PropKind::Crates:
      return {PrimitiveMesh::Box, "ArenaCrate", "Crate"};
    case PropKind::Barrels:
      return {PrimitiveMesh::Cylinder, "ArenaBarrel", "Barrel"};
    case PropKind::Cones:
      return {PrimitiveMesh::Cylinder, "ArenaCone", "Cone"};
    case PropKind::Fence:
      return {PrimitiveMesh::Box, "ArenaFence", "Board"};
  }
  return {PrimitiveMesh::Box, "ArenaCrate", "Crate"};
}

}  // namespace

void SideMissionsBuilder::describe(Describe<SideMissionsBuilder>& d) {
  d.name("SideMissionsBuilder");
  d.field("missionsFile", &SideMissionsBuilder::missionsFile);
  d.field("gateTemplate", &SideMissionsBuilder::gateTemplate);
  d.field("startZoneTemplate", &SideMissionsBuilder::startZoneTemplate);
  d.field("destructionZoneTemplate", &SideMissionsBuilder::destructionZoneTemplate);
  d.field("fireTemplate", &SideMissionsBuilder::fireTemplate);
  d.field("zonesParent", &SideMissionsBuilder::zonesParent);
  d.field("missionsRoot", &SideMissionsBuilder::missionsRoot);
  d.field("holder", &SideMissionsBuilder::holder);
}

void SideMissionsBuilder::on_creation() {
  instance = this;
  const CityLayout* city = CityBuilder::instance ? CityBuilder::instance->layout() : nullptr;
  if (city == nullptr) {
    report_error("SideMissionsBuilder", "the city was not built from a layout; there are no side missions");
    return;
  }
  // fireTemplate is not part of this test: without it the arenas are built with no fires.
  if (!gateTemplate || !startZoneTemplate || !destructionZoneTemplate || !zonesParent || !missionsRoot || !holder) {
    report_error({"SideMissionsBuilder", object().path()},
                 "the three zone templates, zonesParent, missionsRoot and holder must be set");
    return;
  }
  const auto text = read_text_file(Runtime::current().content_dir() / missionsFile);
  if (!text) {
    report_error("SideMissionsBuilder", "cannot read the side-mission table ", missionsFile,
                 "; there are no side missions");
    return;
  }
  const SideMissionTableResult parsed = parse_side_missions(*text, missionsFile);
  if (!parsed.table) {
    report_error("SideMissionsBuilder", parsed.error, "; there are no side missions");
    return;
  }
  // Reports the spot it refuses. The callers stop at the first refusal, so a mission gives one
  // report even if several of its roads are missing.
  auto road_ok = [&](const RoadSpot& s, const std::string& where) {
    if (has_trash_bay_road(*city, s.i, s.j, s.heading)) {
      return true;
    }
    report_error("SideMissionsBuilder", missionsFile, ": ", where,
                 ": no road leaves that junction that way; the mission is left out");
    return false;
  };
  auto lot_ok = [&](const DestructionMissionEntry& s, const std::string& where) {
    const BlockKind kind = city->block(s.column, s.row);
    // The parser has already refused negative numbers, so only the upper bounds are compared here.
    if (s.column < city->columns && s.row < city->rows && (kind == BlockKind::Parking || kind == BlockKind::Empty)) {
      return true;
    }
    report_error("SideMissionsBuilder", missionsFile, ": ", where,
                 ".lot: not a car park or an empty lot of the city; the mission is left out");
    return false;
  };
  // A mission that cannot be placed keeps its number with an empty, inactive object,
  // so the numbers of the others still match the table.
  std::vector<Ref<SceneObject>> missions;
  for (std::size_t n = 0; n < parsed.table->checkpoint.size(); ++n) {
    const CheckpointMissionEntry& mission = parsed.table->checkpoint[n];
    const std::string where = "checkpoint_missions[" + std::to_string(n) + "]";
    bool ok = road_ok(mission.start, where + ".start") && road_ok(mission.pose, where + ".pose");
    for (std::size_t k = 0; ok && k < mission.checkpoints.size(); ++k) {
      ok = road_ok(mission.checkpoints[k], where + ".checkpoints[" + std::to_string(k) + "]");
    }
    if (ok) {
      missions.emplace_back(&make_checkpoint_mission(n, mission));
    } else {
      // This object gets no script, and no start zone is made for it, so no start trigger carries
      // its number.
      SceneObject& empty = missionsRoot->add_child("CheckpointMission" + std::to_string(n));
      empty.set_active(false);
      missions.emplace_back(&empty);
    }
  }
  std::vector<Ref<SceneObject>> arenas;
  for (std::size_t n = 0; n < parsed.table->destruction.size(); ++n) {
    const DestructionMissionEntry& mission = parsed.table->destruction[n];
    const std::string where = "destruction_missions[" + std::to_string(n) + "]";
    if (road_ok(mission.start, where + ".start") && lot_ok(mission, where)) {
      arenas.emplace_back(&make_destruction_mission(n, mission));
    } else {
      SceneObject& empty = missionsRoot->add_child("DestructionMission" + std::to_string(n));
      empty.set_active(false);
      arenas.emplace_back(&empty);
    }
  }
  // Both lists are handed over complete, with one element for each table entry, whether it could
  // be placed or not.
  holder->Missions = missions;
  holder->Destruction = arenas;
}

// Copies a zone template to a road spot and fits its box to the road there. It reads the city's
// layout without a test, relying on on_creation having found one. A template without a BoxCollider
// is still placed, but nothing is fitted.
SceneObject& SideMissionsBuilder::place_zone(SceneObject& zone_template, const RoadSpot& spot, float depth,
                                             float height, SceneObject& parent, const std::string& name) {
  const CityLayout& city = *CityBuilder::instance->layout();
  const RoadPose pose = place_road_spot(city, spot, depth);
  SceneObject& zone = Runtime::current().copy_template(zone_template, CityBuilder::instance->to_world(pose.centre),
                                                       yaw_rotation(pose.yaw), &parent);
  zone.set_name(name);
  if (auto* box = zone.get_component<BoxCollider>()) {
    // The box ends half a metre inside each edge of the road, so a 12 m road gives 11 m. Its
    // centre is raised by half the height so that it stands on the road and does not reach below
    // it: a gate 6 m high is centred at 3 m.
    box->size = Vec3(pose.width - 1.0F, height, depth);
    box->center = Vec3(0.0F, height * 0.5F, 0.0F);
  }
  return zone;
}

// The start zone goes under zonesParent and not under the mission, so the mission's being inactive
// does not extend to it. The gates are children of the mission.
SceneObject& SideMissionsBuilder::make_checkpoint_mission(std::size_t number, const CheckpointMissionEntry& entry) {
  const CityLayout& city = *CityBuilder::instance->layout();
  SceneObject& start = place_zone(*startZoneTemplate, entry.start, kStartZoneDepth, kStartZoneHeight, *zonesParent,
                                  "CheckpointStart" + std::to_string(number));
  if (auto* trigger = start.get_component<MissionStartTrigger>()) {
    // This equals the mission's index in holder->Missions, because on_creation also adds an object
    // for each entry it leaves out.
    trigger->MissionIndex = static_cast<std::int32_t>(number);
  }

  SceneObject& mission = missionsRoot->add_child("CheckpointMission" + std::to_string(number));
  // Inactive until the HUD's start button: its script sets the run up on activation.
  mission.set_active(false);
  auto& script = mission.add_component<CheckPointMissionScript>();
  // The depth serves only to keep the pose away from the crossings: with `at` 0 the point lies 4 m
  // past the clearance. The position below uses the lane and not the centre line, so the vehicle
  // starts on its own side of the road.
  const RoadPose pose = place_road_spot(city, entry.pose, kStartZoneDepth);
  SceneObject& start_pose = mission.add_child("StartPose");
  start_pose.set_position(CityBuilder::instance->to_world(pose.lane) + Vec3(0.0F, kPoseHeight, 0.0F));
  start_pose.set_rotation(yaw_rotation(pose.yaw));
  script.MissionStartPlayerTransform = &start_pose;
  for (std::size_t k = 0; k < entry.checkpoints.size(); ++k) {
    SceneObject& gate = place_zone(*gateTemplate, entry.checkpoints[k], kGateDepth, kGateHeight, mission,
                                   "Checkpoint" + std::to_string(k));
    // Each gate is switched off by itself, so activating the mission object does not bring up the
    // whole course at once. The script's list keeps the table's order.
    gate.set_active(false);
    script.Checkpoints.emplace_back(&gate);
  }
  return mission;
}

SceneObject& SideMissionsBuilder::make_destruction_mission(std::size_t number, const DestructionMissionEntry& entry) {
  const CityLayout& city = *CityBuilder::instance->layout();
  SceneObject& start = place_zone(*destructionZoneTemplate, entry.start, kStartZoneDepth, kStartZoneHeight,
                                  *zonesParent, "DestructionStart" + std::to_string(number));
  if (auto* trigger = start.get_component<DestructionStartTrigger>()) {
    trigger->missionIndex = static_cast<std::int32_t>(number);
  }

  SceneObject& mission = missionsRoot->add_child("DestructionMission" + std::to_string(number));
  // Switched off before anything is added, so the script that comes last is first activated when
  // all the bodies are in place.
  mission.set_active(false);
  const Arena arena = place_arena(city, entry);
  SceneObject& arena_start = mission.add_child("ArenaStart");
  arena_start.set_position(CityBuilder::instance->to_world(arena.start) + Vec3(0.0F, kPoseHeight, 0.0F));
  arena_start.set_rotation(yaw_rotation(arena.start_yaw));
  SceneObject& contents = mission.add_child("Arena");
  contents.set_position(CityBuilder::instance->to_world(arena.centre));
  AssetLibrary& assets = Runtime::current().assets();
  for (std::size_t k = 0; k < arena.bodies.size(); ++k) {
    const ArenaBody& b = arena.bodies[k];
    const PropLook look = look_of(b.kind);
    // The number runs on through all groups: after a stack of 24 crates the first barrel is
    // "Barrel24".
    SceneObject& body = contents.add_child(look.name + std::to_string(k));
    body.set_position(CityBuilder::instance->to_world(b.centre));
    body.set_rotation(yaw_rotation(b.yaw));
    // The shapes are unit primitives: the object's scale sizes the picture and the
    // collider alike.
    body.set_local_scale(b.size);
    auto& rigid = body.add_component<RigidBody>();
    rigid.mass = b.mass;
    rigid.friction = 0.7F;
    rigid.angular_drag = 0.1F;
    // Barrels and cones are drawn as cylinders but collide as boxes, like the rest. This is why
    // add_props spaces a ring of barrels by the diagonal of their boxes.
    body.add_component<BoxCollider>().size = Vec3(1.0F);
    auto& renderer = body.add_component<MeshRenderer>();
    renderer.mesh = look.mesh;
    renderer.material = assets.find_as<Material>(look.material);
  }
  if (const SceneObject* fire = fireTemplate.get()) {
    Runtime& runtime = Runtime::current();
    for (const PropGroup& prop : entry.props) {
      if (prop.kind == PropKind::Barrels) {
        // The middle of the ring on the lot's surface, with the barrels standing at least 1.2 m
        // away. The fire is a child of `contents` and so belongs to the mission object.
        const Vec3 at = arena.centre + Vec3(prop.at.x, 0.0F, prop.at.y);
        runtime.copy_template(*fire, CityBuilder::instance->to_world(at), Quat(1, 0, 0, 0), &contents);
      }
    }
    // Two at the lot's corners away from its entry, in the city itself.
    const float corner = arena.half_inner - 2.0F;
    // Taken from the start point, which lies half_inner - 6 m from the centre towards the entry;
    // for a lot larger than that, this is the unit vector of the entry side.
    const Vec3 entry_side = glm::normalize(arena.start - arena.centre);
    const Vec3 across(-entry_side.z, 0.0F, entry_side.x);
    for (const float side : {-1.0F, 1.0F}) {
      // With a half_inner of 21 and the entry towards -Z, `corner` is 19 and the two fires stand
      // at X -19 and 19, both at Z 19 from the centre. Their parent is missionsRoot, so switching
      // this mission on or off does not affect them.
      const Vec3 at = arena.centre - entry_side * corner + across * (corner * side);
      runtime.copy_template(*fire, CityBuilder::instance->to_world(at), Quat(1, 0, 0, 0), missionsRoot.get());
    }
  }
  // It records the bodies' start poses at its first activation, before any has moved.
  mission.add_component<DestructionMissionScript>().playerCarTransform = &arena_start;
  return mission;
}

}  // namespace tr
