#pragma once

#include <cstdint>

#include "platform/core/Reflection.h"

namespace tr {

// The body left where a pedestrian was struck: on its object's dynamic RigidBody, it
// starts tumbling away the way the player's vehicle was going, thrown up and spinning.
class Ragdoll final : public ComponentOf<Ragdoll> {
 public:
  static void describe(Describe<Ragdoll>& d);

  void on_start() override;

  float carry = 0.7F;  // share of the vehicle's velocity the body takes
  float lift = 3.0F;   // m/s upwards
  float spin = 5.0F;   // rad/s
};

}  // namespace tr
