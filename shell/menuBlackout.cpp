/*
 * Gives the scene a handler that switches on the loading icon, or reports an error when no icon is
 * set.
 */
#include "shell/menuBlackout.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

void menuBlackout::describe(Describe<menuBlackout>& d) {
  d.name("menuBlackout");
  d.field("Loading", &menuBlackout::Loading);
  d.handler("EnableLoadingIcon", &menuBlackout::EnableLoadingIcon);
}

void menuBlackout::EnableLoadingIcon() {
  if (!Loading) {
    report_error({"menuBlackout", object().name()}, "Loading is not set in the scene");
    return;
  }
  Loading->set_active(true);
}

}  // namespace tr
