/*
 * Drives a vehicle by passing a driver's controls to the model its rig keeps on the chassis body.
 * The physics step takes the controls, brings the rig's description up to date and only then asks
 * for the model and feeds it. The frame step just presents the result: lights, engine and skid
 * sounds, and wheel objects. Queries go to the rig's current model and have a fallback for when
 * there is none.
 */
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/RigidBody.h"

namespace tr {

Instance<VehicleController> VehicleController::player;

VehicleDescription description_for(VehicleKind kind) {
  VehicleDescription d = kind == VehicleKind::Car ? VehicleDescription::car() : VehicleDescription::truck();
  // Wheels roll over the road, never over the people on it.
  d.wheel_layer_mask = kAllLayers & ~layer_bit(static_cast<std::uint8_t>(kPedestrianLayer));
  return d;
}

void VehicleController::describe(Describe<VehicleController>& d) {
  d.name("VehicleController");
  d.field("vehicle", &VehicleController::vehicle);
  d.field("is_player", &VehicleController::is_player);
  d.field("engine_sound", &VehicleController::engine_sound);
  d.field("skid_sound", &VehicleController::skid_sound);
  d.field("head_lights", &VehicleController::head_lights);
  d.field("lights_on", &VehicleController::lights_on);
  d.field("wheels", &VehicleController::wheels);
  d.field("engine_min_pitch", &VehicleController::engine_min_pitch);
  d.field("engine_max_pitch", &VehicleController::engine_max_pitch);
  d.field("skid_speed", &VehicleController::skid_speed);
}

RigidBody* VehicleController::body() const { return object().get_component<RigidBody>(); }

float VehicleController::forward_speed() const {
  if (const VehicleModel* m = rig_.current()) {
    return m->forward_speed();
  }
  const RigidBody* b = body();
  // Without a model, the body's velocity is projected on the forward axis, so pure sideways motion
  // counts as 0 and backing up is negative.
  return b != nullptr ? glm::dot(b->velocity(), object().forward()) : 0.0F;
}

float VehicleController::rpm() const {
  const VehicleModel* m = rig_.current();
  return m != nullptr ? m->rpm() : rig_.description().engine.idle_rpm;
}

bool VehicleController::in_reverse() const {
  const VehicleModel* m = rig_.current();
  return m != nullptr && m->gear() < 0;
}

void VehicleController::set_lights(bool on) {
  lights_on = on;
  apply_lights();
}

void VehicleController::set_tuning(const VehicleDescription& tuning) {
  tuning_ = tuning;
  // The counter tells the next physics step that the tuning changed, without comparing whole
  // descriptions.
  ++tuning_revision_;
}

VehicleDescription VehicleController::description() const {
  if (!tuning_) {
    return description_for(vehicle);
  }
  VehicleDescription d = *tuning_;
  // The tuning's own wheel mask is replaced, so a tuned vehicle's wheels also ignore pedestrians.
  d.wheel_layer_mask = description_for(vehicle).wheel_layer_mask;
  return d;
}

void VehicleController::on_enabled() {
  if (is_player) {
    player = this;
  }
}

void VehicleController::on_disabled() {
  // Another vehicle may have become the player since, and its registration must survive this one
  // being disabled.
  if (player == this) {
    player = nullptr;
  }
  rig_.reset();
}

void VehicleController::on_physics_step() {
  if (is_player) {
    // Covers is_player being set after enabling, and the registered player going away while
    // another player vehicle remains.
    if (!player) {
      player = this;
    }
    // Overwrites whatever set_controls stored for the player's vehicle.
    controls_ = VehicleControls::from_axes(Runtime::current().input());
  }
  RigidBody* chassis = body();
  if (chassis == nullptr) {
    return;
  }
  // rig_kind_ starts empty, so the first step with a body always sets the description, before the
  // model is requested below.
  if (rig_kind_ != vehicle || rig_tuning_revision_ != tuning_revision_) {
    rig_.set_description(description());
    rig_kind_ = vehicle;
    rig_tuning_revision_ = tuning_revision_;
  }
  if (VehicleModel* m = rig_.model(*chassis)) {
    m->set_input(controls_.to_input());
  }
}

void VehicleController::on_frame() {
  // Catches a direct write to lights_on, and the first frame, when nothing has been applied yet.
  if (lights_applied_ != lights_on) {
    apply_lights();
  }
  update_sounds();
  rig_.place_wheels(wheels);
}

void VehicleController::apply_lights() {
  for (const Ref<Light>& light : head_lights) {
    if (Light* l = light.get()) {
      l->set_enabled(lights_on);
    }
  }
  lights_applied_ = lights_on;
}

void VehicleController::update_sounds() {
  const VehicleModel* m = rig_.current();
  if (AudioSource* engine = engine_sound.get()) {
    const EngineDescription& e = rig_.description().engine;
    // Share of the way from idle to redline. Halfway, the default pitches give 0.7 + 1.2 * 0.5 =
    // 1.3.
    const float share = std::clamp((rpm() - e.idle_rpm) / (e.redline_rpm - e.idle_rpm), 0.0F, 1.0F);
    engine->pitch = engine_min_pitch + (engine_max_pitch - engine_min_pitch) * share;
  }
  AudioSource* skid = skid_sound.get();
  if (skid == nullptr) {
    return;
  }
  bool grounded = false;
  if (m != nullptr) {
    for (std::size_t i = 0; i < m->wheel_count(); ++i) {
      // One wheel touching the ground is enough; a vehicle wholly in the air makes no skid sound.
      grounded = grounded || m->wheel_pose(i).in_contact;
    }
  }
  const RigidBody* b = body();
  const Vec3 velocity = b != nullptr ? b->velocity() : Vec3(0.0F);
  const float sideways = std::abs(glm::dot(velocity, object().right()));
  const float along = std::abs(glm::dot(velocity, object().forward()));
  // Locked wheels slide straight ahead too, so the handbrake counts without sideways motion, but
  // only above 3 m/s.
  const bool handbrake_slide = m != nullptr && m->input().handbrake > 0.5F && along > 3.0F;
  const bool sliding = grounded && (sideways > skid_speed || handbrake_slide);
  if (sliding) {
    // With skid_speed at 2.5, sliding sideways at 4.5 m/s gives 0.3 + 2 * 0.15 = 0.6. A straight
    // handbrake slide falls below the range and plays at 0.3.
    skid->volume = std::clamp(0.3F + (sideways - skid_speed) * 0.15F, 0.3F, 1.0F);
    if (!skid->is_playing()) {
      skid->play();
    }
  } else if (skid->is_playing()) {
    skid->stop();
  }
}

}  // namespace tr
