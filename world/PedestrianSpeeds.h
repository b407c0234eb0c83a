#pragma once

#include <cstdint>

namespace tr {

class Collider;
class GameplayUIManager;
class SceneObject;

// The speeds, in dashboard km/h, at which pedestrians react to the player's vehicle.
// At or above this a pedestrian brushed past shouts.
inline constexpr std::int32_t kShoutSpeed = 50;
// Above this a struck pedestrian falls as a ragdoll; at or below it only the bonus is paid.
inline constexpr std::int32_t kRagdollSpeed = 30;

// What both pedestrians' shout triggers do when something enters them: for the player
// only, the dashboard speed is read into `speed`; at kShoutSpeed or more the HUD's
// street-voice source moves to the pedestrian and `shout` (one of the HUD's voices)
// plays. Slower passes and other bodies change nothing else.
void shout_when_passed_fast(const SceneObject& pedestrian, const Collider& other, std::int32_t& speed,
                            void (GameplayUIManager::*shout)());

}  // namespace tr
