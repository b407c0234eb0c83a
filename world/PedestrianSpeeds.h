#pragma once

#include <cstdint>

namespace tr {

// The speeds, in dashboard km/h, at which pedestrians react to the player's vehicle.
// At or above this a pedestrian brushed past shouts.
inline constexpr std::int32_t kShoutSpeed = 50;
// Above this a struck pedestrian falls as a ragdoll; at or below it only the bonus is paid.
inline constexpr std::int32_t kRagdollSpeed = 30;

}  // namespace tr
