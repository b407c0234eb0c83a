#pragma once

#include "platform/core/Reflection.h"
#include "platform/physics/BoxCollider.h"

namespace tr {

// The trash level's parking bay. While the player's vehicle stays in the bay's volume
// the HUD's parking gauge fills (0.007 per stay call per player collider, so one
// collider fills it in 143 physics steps); leaving empties it. A full gauge freezes the
// vehicle, hides the bay and starts the collection cut-scene; the bay then stops
// reacting, so a level is completed once. Only colliders tagged "Player" count.
class ParkingPoint final : public ComponentOf<ParkingPoint> {
 public:
  static void describe(Describe<ParkingPoint>& d);

  static constexpr float kFillPerStay = 0.007F;

  Ref<SceneObject> TrashBasket;
  Ref<BoxCollider> ParkingCollider;
  Ref<SceneObject> Arrow;
  Ref<SceneObject> Sprites;

  void on_trigger_enter(Collider& other) override;
  void on_trigger_stay(Collider& other) override;
  void on_trigger_exit(Collider& other) override;

 private:
  void complete();

  bool done_ = false;
};

}  // namespace tr
