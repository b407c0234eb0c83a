#pragma once

namespace tr {

// The project's layer table: which scene-object layer (0..31) holds what. Layers
// decide which colliders touch (PhysicsSystem::ignore_layer_collision) and what a line
// cast sees.
inline constexpr int kDefaultLayer = 0;      // the city, the player's vehicle, props
inline constexpr int kPedestrianLayer = 8;   // walking pedestrians and ragdolls
inline constexpr int kTrafficLayer = 9;      // traffic cars
inline constexpr int kStreetPropLayer = 10;  // thin street furniture: tree trunks, lamp posts
inline constexpr int kBoundaryLayer = 13;    // invisible walls round the city

}  // namespace tr
