#include "gameplay/TimeManager.h"

#include <cstdio>

#include "gameplay/GameplayHandler.h"
#include "platform/core/ErrorReport.h"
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

namespace {

// Tenths left below which a second counts as run out. The frame times summed in a
// float fall a few millionths short of a whole second's tenths, which would stretch
// every second by a frame; a thousandth of a tenth is far below one frame.
constexpr float kRunOut = 1e-3F;

std::string two_digits(std::int32_t seconds) {
  return seconds > 9 ? std::to_string(seconds) : "0" + std::to_string(seconds);
}

}  // namespace

void TimeManager::on_enabled() {
  timer = true;
  milliCount = 10.0F;
  minuteCount = 0;
  secondCount = 60;
  // The display starts at 60 with the run, not with its first counted frame, so the
  // last run's end never shows.
  if (Text* text = secondBox ? secondBox->get_component<Text>() : nullptr) {
    text->text = two_digits(secondCount);
  }
}

void TimeManager::on_frame() {
  if (!timer) {
    return;
  }
  milliCount -= static_cast<float>(10.0 * Runtime::current().time().delta);
  char tenths[32];
  std::snprintf(tenths, sizeof tenths, "%.0f", static_cast<double>(milliCount));
  milliDisplay = tenths;
  if (milliCount <= kRunOut) {
    secondCount -= 1;
    // What ran below zero is dropped: every later second is 9 tenths long.
    milliCount = 9.0F;
  }
  if (Text* text = secondBox ? secondBox->get_component<Text>() : nullptr) {
    text->text = two_digits(secondCount);
  }
  if (secondCount <= 9) {
    timer = false;
    if (GameplayHandler* handler = GameplayHandler::instance.get()) {
      handler->DestructionMissionComplete();
    } else {
      report_error({"TimeManager", object().path()}, "no gameplay handler to end the destruction mission");
    }
  }
}

}  // namespace tr
