#pragma once

#include "platform/core/Runtime.h"

namespace tr {

// The mission list's pictures, drawn in code: the button faces of a completed
// ("MissionUnlocked", green with a tick), the new ("MissionNew", bright) and a locked
// mission ("MissionLocked", grey with a padlock), the highlight frame ("MissionHover")
// and the page arrows ("PageArrowLeft", "PageArrowRight").
void add_mission_sprites(AssetLibrary& assets);

}  // namespace tr
