#pragma once

#include <memory>
#include <optional>

#include "app/Autopilot.h"
#include "platform/core/Runtime.h"

namespace tr {

// Drives the player's vehicle from the start pose into the bay of the level being
// played (the stored SelectedLevel), along the city's lanes, with the autopilot; for
// `--drive-level`, its test and the screenshots. It waits for the gameplay scene, its
// vehicle and its levels, then writes the driving axes before every frame.
class LevelPilot {
 public:
  // Call before each frame.
  void drive(Runtime& runtime, double seconds);
  // The level-complete panel shows.
  [[nodiscard]] static bool level_complete();
  // The level driven, once the route is made.
  [[nodiscard]] std::optional<std::size_t> level() const { return level_; }
  // True once a route was found but the vehicle is not on its way (no route: nothing
  // leads to the bay).
  [[nodiscard]] bool no_route() const { return no_route_; }

 private:
  std::unique_ptr<Autopilot> pilot_;
  std::optional<std::size_t> level_;
  bool no_route_ = false;
};

}  // namespace tr
