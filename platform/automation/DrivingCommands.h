#pragma once

namespace tr {

class Harness;

// Commands that drive the player's vehicle and read its dashboard:
//   place-player SELECTOR        the player vehicle, at rest, upright and released,
//                                on the ground at the centre of the trigger volume of
//                                the selected component's object, facing its way
//   speed KMH                    the player vehicle moves forward at KMH (the
//                                dashboard shows it from the next physics step on)
//   axis NAME VALUE              holds a virtual input axis at VALUE until changed
//   expect speed KMH             the dashboard shows exactly KMH
//   expect speed-at-least KMH    the dashboard shows KMH or more
// The harness adds them itself; see docs/automation.md.
void add_driving_commands(Harness& harness);

}  // namespace tr
