#pragma once

#include "platform/core/Reflection.h"

namespace tr {

class RigidBody;

// Lets traffic vehicles (layer 9) through the city's invisible boundary walls (layer 13): when it starts,
// contacts between the two layers stop for the whole physics world, for the rest of
// the game. Several of them repeat it harmlessly.
class IgnoreBoundries_forTrafficVehicles final : public ComponentOf<IgnoreBoundries_forTrafficVehicles> {
 public:
  static void describe(Describe<IgnoreBoundries_forTrafficVehicles>& d);

  // The body on its own object, looked up when it starts.
  Ref<RigidBody> rigid;

  void on_start() override;
};

}  // namespace tr
