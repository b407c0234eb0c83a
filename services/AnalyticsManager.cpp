/*
 * Joins a caller's prefix and a level number into one event name and sends it through the running
 * game's analytics service, or reports an error when that service is not there.
 */
#include "services/AnalyticsManager.h"

#include "platform/analytics/AnalyticsService.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace tr {

Instance<AnalyticsManager> AnalyticsManager::instance;

void AnalyticsManager::describe(Describe<AnalyticsManager>& d) {
  d.name("AnalyticsManager");
  d.handler("SendLevelEvent", &AnalyticsManager::SendLevelEvent);
}

// The level flow may send its first event in the frame the scene is made.
void AnalyticsManager::on_creation() { instance = this; }

void AnalyticsManager::on_start() { instance = this; }

void AnalyticsManager::SendLevelEvent(std::string name, std::int32_t levelNumber) {
  // The runtime is checked before it is asked for the service, so a call made with no runtime ends
  // in the error report as well.
  auto* analytics = Runtime::has_current() ? Runtime::current().system<AnalyticsService>() : nullptr;
  if (analytics == nullptr) {
    report_error("AnalyticsManager", "the game runs no analytics service; event ", name, levelNumber, " not sent");
    return;
  }
  analytics->send(name + std::to_string(levelNumber));
}

}  // namespace tr
