#pragma once

#include <string_view>

#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace tr {

// What the desktop's shortcut keys press. Esc stands for a button on the screen, so a
// key does exactly what the button would, and nothing when that button is not shown.

inline constexpr std::string_view kPauseHandler = "GameplayUIManager.Pause";
inline constexpr std::string_view kResumeHandler = "GameplayUIManager.Resume";

// The first shown, pressable button (in draw order) with a click binding to
// `handler` ("Type.Handler"); null when none shows.
[[nodiscard]] Button* shown_button_bound_to(const UiSystem& ui, std::string_view handler);

// A button that leads back: one of its bindings' handler names, or its object's name,
// says back, close, cancel or no, or the handler is an exit (the main menu's exit
// asks whether to quit, as a phone's back key does).
[[nodiscard]] bool is_back_button(const Button& button);

// The button Esc presses now: in gameplay the resume button while the pause screen
// shows it, else the pause button; elsewhere the topmost back button shown. Null when
// none shows.
[[nodiscard]] Button* escape_button(const UiSystem& ui);

}  // namespace tr
