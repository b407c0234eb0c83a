#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Reflection.h"

namespace tr {

// The game's one way into the analytics service: level events, each named by a
// caller's prefix and the level's number ("Level_" and 12 send "Level_12").
class AnalyticsManager final : public ComponentOf<AnalyticsManager> {
 public:
  static void describe(Describe<AnalyticsManager>& d);
  static Instance<AnalyticsManager> instance;

  void on_creation() override;
  void on_start() override;

  void SendLevelEvent(std::string name, std::int32_t levelNumber);
};

}  // namespace tr
