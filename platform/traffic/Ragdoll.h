#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/Reflection.h"

namespace tr {

// The body left where a pedestrian was struck: its parts (head, torso, pelvis, arms
// and legs, each a dynamic RigidBody on a child object, held together by Joints) are
// thrown the way the player's vehicle was going, with the vehicle's speed times
// `carry`, lifted and turning as one, then tumble and settle under the physics.
//
// A ragdoll goes `lifetime` seconds (scaled) after it was thrown, or sooner once it is
// `out_of_sight_after` seconds old and out of the active camera's view (behind it,
// outside its cone or beyond `sight_distance`). At most kMaxLive are in the world: a
// new one removes the oldest first.
class Ragdoll final : public ComponentOf<Ragdoll> {
 public:
  static void describe(Describe<Ragdoll>& d);

  static constexpr std::size_t kMaxLive = 8;
  // Ragdolls thrown and not yet removed.
  [[nodiscard]] static std::size_t live_count();

  [[nodiscard]] double age() const { return age_; }
  // Where its parts are, on average (its object's position when it has none).
  [[nodiscard]] Vec3 centre() const;

  void on_start() override;
  void on_frame() override;
  void on_disabled() override;

  float carry = 1.15F;  // share of the vehicle's velocity the parts take
  float lift = 3.0F;    // m/s upwards
  float spin = 4.0F;    // rad/s, about the horizontal axis across the throw
  float lifetime = 10.0F;
  float out_of_sight_after = 3.0F;
  float sight_distance = 150.0F;

 private:
  [[nodiscard]] bool in_sight() const;
  void remove();

  double age_ = 0.0;
  bool counted_ = false;
};

}  // namespace tr
