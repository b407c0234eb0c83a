#pragma once

#include <functional>

namespace tr {

class Harness;

// Seconds of real time since some fixed point; settle reads it to bound its wait.
using RealClock = std::function<double()>;

// Commands about the runtime's services and the data folder:
//   expect file "NAME" exists|absent    a file in the data folder, or none
//   expect file "NAME" contains "TEXT"  ...holding TEXT
//   expect event "NAME"                 the analytics service sent that event this run
//   ads dismiss                         the showing full-screen ad closed as the player
//                                       would (nothing when none shows)
//   settle SECONDS                      frames until no web request has been in flight
//                                       for a simulated second (an error after SECONDS
//                                       of real time)
// The harness adds them itself with the steady clock; a test may add them again with a
// clock of its own (the later registration replaces the earlier). See
// docs/automation.md.
void add_service_commands(Harness& harness, RealClock real_clock = {});

}  // namespace tr
