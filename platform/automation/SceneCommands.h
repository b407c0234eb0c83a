#pragma once

namespace tr {

class Harness;

// Commands that look into the scene and change it through paths: the enabled,
// pressable, exists, count, playing, position, sprite, texture and fill expectations,
// `set` and `set-active` (docs/automation.md).
void add_scene_commands(Harness& harness);

}  // namespace tr
