/*
 * Looks up the object's own body, then turns off contacts between the traffic and boundary layers;
 * the second step does not use the first, so it needs no RigidBody.
 */
#include "world/IgnoreBoundries_forTrafficVehicles.h"

#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"

namespace tr {

void IgnoreBoundries_forTrafficVehicles::describe(Describe<IgnoreBoundries_forTrafficVehicles>& d) {
  d.name("IgnoreBoundries_forTrafficVehicles");
  d.field("rigid", &IgnoreBoundries_forTrafficVehicles::rigid);
}

void IgnoreBoundries_forTrafficVehicles::on_start() {
  rigid = object().get_component<RigidBody>();
  ignore_layer_collision(kTrafficLayer, kBoundaryLayer);
}

}  // namespace tr
