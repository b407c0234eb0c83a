/*
 * Keeps at most one message together with the unscaled time it was shown, and works out from the
 * clock whether it still shows. No timer removes it: remaining() compares times on each call, so a
 * message that has run out stays stored until show() replaces it or clear() drops it.
 */
#include "platform/ui/Toast.h"

#include <algorithm>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"

namespace tr {

namespace {
// Summed frame durations land a hair off whole seconds.
constexpr double kTimeTolerance = 1e-9;

std::string where(ToastPosition position) { return position == ToastPosition::Top ? "top" : "bottom"; }
}  // namespace

void Toast::show(std::string text, ToastPosition position, int seconds) {
  if (seconds < kMinSeconds || seconds > kMaxSeconds) {
    const int held = std::clamp(seconds, kMinSeconds, kMaxSeconds);
    report_error("ui", "toast \"", text, "\": ", seconds, " s is not 1, 2 or 3; shown for ", held, " s");
    seconds = held;
  }
  log_info("toast (" + where(position) + ", " + std::to_string(seconds) + " s): " + text);
  // The text is moved only here, after the log lines above have read it.
  message_ = ToastMessage{std::move(text), position, seconds, clock_->unscaled_time};
}

// The pointer leads into message_, so use it before the next show() or clear().
const ToastMessage* Toast::current() const { return remaining() > 0.0 ? &*message_ : nullptr; }

double Toast::remaining() const {
  if (!message_) {
    return 0.0;
  }
  // Shown at 10 for 2 s, a message has 0.5 s left at 11.5.
  const double left = message_->shown_at + message_->seconds - clock_->unscaled_time;
  return left > kTimeTolerance ? left : 0.0;
}

void show_toast(std::string text, ToastPosition position, int seconds) {
  if (Runtime::has_current()) {
    if (auto* toast = Runtime::current().system<Toast>()) {
      toast->show(std::move(text), position, seconds);
      return;
    }
  }
  log_info("toast (no toast service): " + text);
}

}  // namespace tr
