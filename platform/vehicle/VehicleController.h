#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"
#include "platform/render/Light.h"
#include "platform/vehicle/VehicleControls.h"
#include "platform/vehicle/VehicleRig.h"

namespace tr {

class RigidBody;

enum class VehicleKind { Truck = 0, Car = 1 };

[[nodiscard]] VehicleDescription description_for(VehicleKind kind);

// A drivable vehicle: sits on a vehicle's root object beside its chassis RigidBody
// (whose colliders make the body) and drives a raycast vehicle model on it.
//
// The player's vehicle (is_player) reads the virtual axes every physics step:
// "Horizontal" steers, "Vertical" drives forward or, backward, brakes and then
// reverses, "Jump" pulls the handbrake. Any other vehicle is driven through
// set_controls. The engine sound's pitch follows the engine speed, the skid sound
// plays while the tyres slide, head lights follow lights_on, and wheel objects follow
// the wheels.
class VehicleController final : public ComponentOf<VehicleController> {
 public:
  static void describe(Describe<VehicleController>& d);
  // The live player vehicle (is_player), if any.
  static Instance<VehicleController> player;

  // Signed speed along the vehicle's forward axis, m/s.
  [[nodiscard]] float forward_speed() const;
  // Engine speed; idle while there is no model.
  [[nodiscard]] float rpm() const;
  // The gearbox is in reverse (from backing up until the vehicle is driven forward).
  [[nodiscard]] bool in_reverse() const;
  [[nodiscard]] RigidBody* body() const;
  // The model on the chassis, null until the body is in a physics world.
  [[nodiscard]] VehicleModel* model() const { return rig_.current(); }
  [[nodiscard]] const VehicleControls& controls() const { return controls_; }
  // Controls for the coming steps; the player's vehicle takes the axes instead.
  void set_controls(const VehicleControls& controls) { controls_ = controls; }
  void set_lights(bool on);
  // Tuning of its own (a vehicle of the game's catalogue) in place of the kit's stock
  // description for `vehicle`; kept by template copies, applied from the next step.
  void set_tuning(const VehicleDescription& tuning);
  // What the vehicle drives with: its tuning, or the stock description for `vehicle`.
  [[nodiscard]] VehicleDescription description() const;

  void on_enabled() override;
  void on_disabled() override;
  void on_physics_step() override;
  void on_frame() override;

  VehicleKind vehicle = VehicleKind::Truck;
  bool is_player = false;
  Ref<AudioSource> engine_sound;
  Ref<AudioSource> skid_sound;
  std::vector<Ref<Light>> head_lights;
  bool lights_on = true;
  // Wheel objects in the description's order (front left, front right, rear left,
  // rear right); each is placed at its wheel's centre.
  std::vector<Ref<SceneObject>> wheels;
  float engine_min_pitch = 0.7F;
  float engine_max_pitch = 1.9F;
  // Sideways sliding speed (m/s) above which the tyres are heard skidding.
  float skid_speed = 2.5F;

 private:
  void apply_lights();
  void update_sounds();

  VehicleControls controls_;
  VehicleRig rig_;
  std::optional<VehicleDescription> tuning_;
  // What the rig was last set up from: the kind, or the tuning's revision.
  std::optional<VehicleKind> rig_kind_;
  std::uint64_t tuning_revision_ = 0;
  std::uint64_t rig_tuning_revision_ = 0;
  std::optional<bool> lights_applied_;
};

}  // namespace tr
