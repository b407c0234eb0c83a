/*
 * Turns off contacts between the pedestrian and boundary layers at start; the setting belongs to
 * the layer pair, so it is not limited to the body in `rigid`.
 */
#include "world/IgnoreBoundries_forPedestrians.h"

#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"

namespace tr {

void IgnoreBoundries_forPedestrians::describe(Describe<IgnoreBoundries_forPedestrians>& d) {
  d.name("IgnoreBoundries_forPedestrians");
  d.field("rigid", &IgnoreBoundries_forPedestrians::rigid);
}

void IgnoreBoundries_forPedestrians::on_start() {
  rigid = object().get_component<RigidBody>();
  ignore_layer_collision(kPedestrianLayer, kBoundaryLayer);
}

}  // namespace tr
