/*
 * Turns each catalogue entry into a template by cloning a base object and overwriting what
 * differs. on_creation loads the catalogue, passes the entries one by one to
 * build_vehicle_template, registers each result with the active scene and collects references in
 * catalogue order. Both handlers then get that same list, so an index means the same vehicle in
 * either.
 */
#include "world/VehicleCatalogueBuilder.h"

#include "gameplay/GameplayHandler.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"
#include "world/RoadRunHandler.h"

namespace tr {

void VehicleCatalogueBuilder::describe(Describe<VehicleCatalogueBuilder>& d) {
  d.name("VehicleCatalogueBuilder");
  d.field("catalogueFile", &VehicleCatalogueBuilder::catalogueFile);
  d.field("baseTemplate", &VehicleCatalogueBuilder::baseTemplate);
  d.field("gameplay", &VehicleCatalogueBuilder::gameplay);
  d.field("roadRun", &VehicleCatalogueBuilder::roadRun);
}

std::shared_ptr<SceneObject> build_vehicle_template(const SceneObject& base, const CatalogueVehicle& vehicle) {
  std::shared_ptr<SceneObject> root = Runtime::clone_detached(base);
  root->set_name(vehicle.id);
  const VehicleDescription& t = vehicle.tuning;
  if (auto* body = root->get_component<RigidBody>()) {
    body->mass = static_cast<float>(t.mass);
  }
  if (auto* box = root->get_component<BoxCollider>()) {
    box->center = t.chassis_center;
    // The tuning holds half extents and the collider takes full ones: a half width of 1.2 gives a
    // box 2.4 wide.
    box->size = t.chassis_half_extents * 2.0F;
  }
  const std::vector<SceneObject*> wheels = add_vehicle_look(*root, vehicle);
  if (auto* controller = root->get_component<VehicleController>()) {
    controller->vehicle = vehicle.base;
    controller->set_tuning(t);
    // The clone may carry the base's wheel list. It is emptied so that only the four new wheels
    // remain, in the order add_vehicle_look returns them.
    controller->wheels.clear();
    for (SceneObject* wheel : wheels) {
      controller->wheels.emplace_back(wheel);
    }
  }
  const Vec3 head = vehicle.head_light;
  const struct {
    const char* name;
    // The catalogue gives one lamp position and x is negated for its twin: 0.85 puts the pair at
    // -0.85 and 0.85. A name the base has no child for is skipped below.
    Vec3 at;
  } placed[] = {{"HeadLightL", Vec3(-head.x, head.y, head.z)},
                {"HeadLightR", head},
                {"BeaconLight", vehicle.beacon},
                {"GuideArrow", Vec3(0.0F, vehicle.arrow_height, 0.5F)}};
  for (const auto& p : placed) {
    if (SceneObject* o = root->find_child(p.name)) {
      o->set_local_position(p.at);
    }
  }
  return root;
}

void VehicleCatalogueBuilder::on_creation() {
  if (!baseTemplate) {
    report_error({"VehicleCatalogueBuilder", object().path()}, "baseTemplate is not set; no vehicles built");
    return;
  }
  const std::optional<VehicleCatalogue> catalogue = load_vehicle_catalogue(catalogueFile);
  if (!catalogue) {
    return;
  }
  Scene* scene = Runtime::current().active_scene();
  std::vector<Ref<SceneObject>> cars;
  for (const CatalogueVehicle& vehicle : catalogue->vehicles) {
    std::shared_ptr<SceneObject> made = build_vehicle_template(*baseTemplate, vehicle);
    // The reference must be taken before the move on the next line, which leaves `made` empty.
    cars.emplace_back(made.get());
    scene->add_template(std::move(made));
  }
  if (roadRun) {
    // This one copies the list because the assignment below moves it away; swapping the two would
    // hand the road an empty list.
    roadRun->Cars = cars;
  }
  if (gameplay) {
    gameplay->Cars = std::move(cars);
  }
}

}  // namespace tr
