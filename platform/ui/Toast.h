#pragma once

#include <optional>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/core/Time.h"

namespace tr {

enum class ToastPosition { Top = 0, Bottom = 1 };

// One short message over the screen.
struct ToastMessage {
  std::string text;
  ToastPosition position = ToastPosition::Bottom;
  int seconds = 2;
  double shown_at = 0.0;  // real (unscaled) time it appeared
};

// The toast service: one short message at the top or bottom of the screen for 1, 2 or
// 3 seconds of real time (a paused game still lets it go). A new toast replaces the
// one showing. The renderer draws current(); the harness reads it.
class Toast final : public System {
 public:
  static constexpr int kMinSeconds = 1;
  static constexpr int kMaxSeconds = 3;

  explicit Toast(const Time& clock) : clock_(&clock) {}

  // A duration outside 1..3 seconds is held to the nearest and logged.
  void show(std::string text, ToastPosition position, int seconds);
  // The message showing now, or null.
  [[nodiscard]] const ToastMessage* current() const;
  // Real seconds until the current message goes; 0 when none shows.
  [[nodiscard]] double remaining() const;
  void clear() { message_.reset(); }

 private:
  const Time* clock_;
  std::optional<ToastMessage> message_;
};

// Shows a toast through the current runtime's toast service; without one the text
// only goes to the log.
void show_toast(std::string text, ToastPosition position, int seconds);

}  // namespace tr
