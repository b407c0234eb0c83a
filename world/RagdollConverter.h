#pragma once

#include <cstdint>

#include "platform/core/Reflection.h"

namespace tr {

class Collider;

// On a pedestrian's hit volume: the player's vehicle entering it pays the bonus (100
// cash, the cash sound and popup, the HUD refreshed) at any speed, hands the
// pedestrian, its ragdoll template and this volume to the vehicle's CarController and
// has it play the death, which above 30 km/h swaps the pedestrian for the ragdoll.
class RagdollConverter final : public ComponentOf<RagdollConverter> {
 public:
  static void describe(Describe<RagdollConverter>& d);

  static constexpr std::int32_t kBonus = 100;

  Ref<SceneObject> Pedestrian;
  Ref<SceneObject> Ragdoll;
  Ref<Collider> col;

  void on_trigger_enter(Collider& other) override;
};

}  // namespace tr
