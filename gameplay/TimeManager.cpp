#include "gameplay/TimeManager.h"

#include <cstdio>

#include "gameplay/GameplayHandler.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Text.h"

namespace tr {

std::string TimeManager::milliDisplay;

void TimeManager::describe(Describe<TimeManager>& d) {
  d.name("TimeManager");
  d.field("minuteCount", &TimeManager::minuteCount);
  d.field("secondCount", &TimeManager::secondCount);
  d.field("milliCount", &TimeManager::milliCount);
  d.field("secondBox", &TimeManager::secondBox);
  d.field("timer", &TimeManager::timer);
}

void TimeManager::on_enabled() {
  timer = true;
  milliCount = 10.0F;
  minuteCount = 0;
  secondCount = 60;
}

void TimeManager::on_frame() {
  if (!timer) {
    return;
  }
  milliCount -= static_cast<float>(10.0 * Runtime::current().time().delta);
  char tenths[32];
  std::snprintf(tenths, sizeof tenths, "%.0f", static_cast<double>(milliCount));
  milliDisplay = tenths;
  if (milliCount <= 0.0F) {
    secondCount -= 1;
    // What ran below zero is dropped: every later second is 9 tenths long.
    milliCount = 9.0F;
  }
  if (Text* text = secondBox ? secondBox->get_component<Text>() : nullptr) {
    text->text = secondCount > 9 ? std::to_string(secondCount) : "0" + std::to_string(secondCount);
  }
  if (secondCount <= 9) {
    timer = false;
    if (GameplayHandler* handler = GameplayHandler::instance.get()) {
      handler->DestructionMissionComplete();
    } else {
      log_error("TimeManager on " + object().path() + ": no gameplay handler to end the destruction mission");
    }
  }
}

}  // namespace tr
