#pragma once

#include "app/CommandLine.h"

namespace tr {

// The desktop game: opens the window and plays until it is closed; or writes a
// screenshot and exits (--screenshot); or runs the benchmark drive (--bench). The
// exit status: 0, or 1 when the window, the scene or the screenshot fails.
int run_desktop(const CommandLine& options);

}  // namespace tr
