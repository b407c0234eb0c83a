/*
 * Replaces a struck pedestrian with a ragdoll when the dashboard speed is high enough. The
 * references to the victim, its hit volume and its template must be set before PlayDeath is
 * called, because it takes them from the fields and has no parameters. Starting publishes the
 * instance and picks up the HUD's sound source.
 */
#include "world/CarController.h"

#include "gameplay/GameplayUIManager.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "world/DashboardSpeed.h"
#include "world/PedestrianSpeeds.h"

namespace tr {

Instance<CarController> CarController::instance;
Ref<Texture> CarController::bloodTexture;

void CarController::describe(Describe<CarController>& d) {
  d.name("CarController");
  d.field("carRB", &CarController::carRB);
  d.field("col", &CarController::col);
  d.field("decal", &CarController::decal);
  d.field("ragDollPrefab", &CarController::ragDollPrefab);
  d.field("Pedestrian", &CarController::Pedestrian);
  d.field("explosionParticle", &CarController::explosionParticle);
  d.field("obstacleParticle", &CarController::obstacleParticle);
  d.field("renderer", &CarController::renderer);
  d.field("skrejet", &CarController::skrejet);
  d.field("bum", &CarController::bum);
  d.field("explo", &CarController::explo);
  d.field("obstacle", &CarController::obstacle);
  d.field("audio", &CarController::audio);
  d.field("red", &CarController::red);
  d.handler("PlayDeath", &CarController::PlayDeath);
}

void CarController::on_start() {
  instance = this;
  carRB = object().get_component<RigidBody>();
  if (const GameplayUIManager* hud = GameplayUIManager::instance.get()) {
    // If no HUD exists yet at this point, `audio` keeps the value it already had.
    audio = hud->PeopleDeathFx;
  }
}

void CarController::PlayDeath() {
  // At exactly kRagdollSpeed nothing happens either: the pedestrian stays and no sound plays.
  if (dashboard_speed() <= kRagdollSpeed) {
    return;
  }
  if (audio && explo) {
    audio->play_once(explo.get());
  }
  // Where the pedestrian was struck, read before it goes (the volume goes with it).
  const SceneObject* zone = col ? &col->object() : Pedestrian.get();
  // The pose comes from the hit volume, else from the pedestrian; with neither, the ragdoll
  // appears at the vehicle, unrotated.
  const Vec3 at = zone != nullptr ? zone->position() : object().position();
  const Quat facing = zone != nullptr ? zone->rotation() : Quat(1.0F, 0.0F, 0.0F, 0.0F);
  Runtime& runtime = Runtime::current();
  // A pedestrian that is already destroyed is not destroyed again, but its ragdoll and the second
  // sound still follow.
  if (SceneObject* walker = Pedestrian.get(); walker != nullptr && !walker->destroyed()) {
    runtime.destroy(*walker);
  }
  if (const SceneObject* body = ragDollPrefab.get()) {
    (void)runtime.copy_template(*body, at, facing, nullptr);
  } else {
    report_error("CarController", "no ragdoll template was handed over; the pedestrian just goes");
  }
  if (audio && bum) {
    audio->play_once(bum.get());
  }
}

}  // namespace tr
