#pragma once

#include "platform/core/Runtime.h"

namespace tr {

// The mission list's pictures, drawn in code: the button faces of a completed
// ("MissionUnlocked", green with a tick), the new ("MissionNew", bright) and a locked
// mission ("MissionLocked", grey with a padlock), the highlight frame ("MissionHover")
// and the page arrows ("PageArrowLeft", "PageArrowRight").
void add_mission_sprites(AssetLibrary& assets);
// The trash level's parking gauge: a white ring ("ParkingRing") that fills as the
// truck holds still in the bay.
void add_parking_gauge_sprite(AssetLibrary& assets);

}  // namespace tr
