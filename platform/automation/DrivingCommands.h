#pragma once

namespace tr {

class Harness;

// Commands that drive the player's vehicle and read its dashboard:
//   place-player PATH            the player vehicle, at rest, upright and released,
//                                on the ground at the centre of the trigger volume of
//                                the object the path ends at, facing its way
//   drive-through PATH KMH       the vehicle driven through that volume along its
//                                forward axis at exactly KMH, then left at rest
//   teleport X Y Z [HEADING]     the vehicle at rest on the ground under that point,
//                                heading in degrees clockwise from +Z seen from above
//   speed KMH                    the player vehicle moves forward at KMH (the
//                                dashboard shows it from the next physics step on)
//   axis NAME VALUE              holds a virtual input axis at VALUE until changed
//   expect speed KMH             the dashboard shows exactly KMH
//   expect speed-at-least KMH    the dashboard shows KMH or more
//   expect speed-at-most KMH     the dashboard shows KMH or less
// The harness adds them itself; see docs/automation.md.
void add_driving_commands(Harness& harness);

}  // namespace tr
