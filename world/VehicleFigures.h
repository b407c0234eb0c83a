#pragma once

#include "platform/physics/VehicleModel.h"
#include "world/VehicleCatalogue.h"

namespace tr {

// How a tuning drives, measured on a flat, level road of the physics world at the
// game's fixed step (0.02 s), from rest after the vehicle has settled on its springs:
//   top speed       the fastest forward speed in 60 s at full throttle;
//   0-40, 0-60      seconds at full throttle until the speed is reached;
//   60-0 braking    metres from 60 km/h to a stop on the full foot brake;
//   turning radius  at 30 km/h held by the throttle, full lock to the right, once
//                   the turn has settled: speed over yaw rate;
//   lateral grip    on full lock, the speed raised by 1 km/h each second from 20
//                   km/h: the highest sideways acceleration (speed times yaw rate,
//                   averaged over half a second) before the tyres give, in g.
// The same tuning always gives the same figures.
struct DrivingFigures {
  VehicleBarFigures bars;
  float zero_to_forty_s = 0.0F;
  float braking_sixty_m = 0.0F;
};

[[nodiscard]] DrivingFigures measure_vehicle(const VehicleDescription& tuning);

}  // namespace tr
