#pragma once

namespace tr {

class Harness;

// Commands about what the player sees and the ads service the game talks to:
//   expect toast "TEXT"                     the toast showing now has that text
//   expect color SELECTOR.FIELD R G B A     a text's colour or an image's tint
//   expect quality LEVEL                    the graphics quality level
//   expect control-mode buttons|wheel|tilt|joystick
//   expect ad none|interstitial|rewarded|video   the full-screen ad showing
//   expect banner none|top|bottom           where a banner shows
//   ads fill PERCENT                        share of ad loads that get an ad
//   ads latency SECONDS                     real seconds from a request to loaded
//   ads close                               the player's close / skip button
//   ads reward                              the showing count-down runs out now
// The harness adds them itself; see docs/automation.md.
void add_presentation_commands(Harness& harness);

}  // namespace tr
