#pragma once

#include <cstdint>
#include <span>

#include "platform/core/Runtime.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tr {

// The rules of the settings panel, shared by the main menu's settings screen and the
// gameplay pause screen's copy of it: which quality level and control mode each button
// applies, which option it marks, what it stores, and how a stored choice is applied
// again when a screen starts. Both screens call these, so the two can never drift.

// The chosen option is shown yellow, the others white.
inline constexpr Color kOptionSelected = Color::yellow();
inline constexpr Color kOptionUnselected = Color::white();

// The widgets of one panel that show the chosen options; any may be missing.
struct SettingsMarks {
  Text* low_text = nullptr;
  Text* medium_text = nullptr;
  Text* high_text = nullptr;
  Text* ultra_text = nullptr;  // only ever relabelled (see show_adaptation)
  Image* tilt = nullptr;
  Image* arrows = nullptr;
  Image* steering = nullptr;
  Image* sound_on = nullptr;
  Image* sound_off = nullptr;
};

// What a choice does to one option's mark.
enum class OptionMark { Unchanged, Selected, Unselected };

enum class QualityButton { Low, Medium, High, Ultra };
struct QualityChoice {
  QualityButton button;
  int level;  // quality level index
  OptionMark low;
  OptionMark medium;
  OptionMark high;
  std::int32_t stored;  // value of "Graphics"
};

enum class ControlsButton { Tilt, Arrows, Steering };
struct ControlsChoice {
  ControlsButton button;
  OptionMark tilt;
  OptionMark arrows;
  OptionMark steering;
  ControlMode mode;
  std::int32_t stored;  // value of "VehicleControls"
};

[[nodiscard]] std::span<const QualityChoice> quality_choices();
[[nodiscard]] const QualityChoice& quality_choice(QualityButton button);
// The choice a stored "Graphics" value stands for; null for a value no button writes.
[[nodiscard]] const QualityChoice* quality_for_stored(std::int32_t stored);

[[nodiscard]] std::span<const ControlsChoice> controls_choices();
[[nodiscard]] const ControlsChoice& controls_choice(ControlsButton button);
[[nodiscard]] const ControlsChoice* controls_for_stored(std::int32_t stored);

// A quality button: switch the level, mark the labels, store the choice.
void press_quality(Runtime& runtime, const SettingsMarks& marks, QualityButton button);
// Applies the stored quality choice and marks it; an unknown stored value changes
// nothing (logged).
void check_quality(Runtime& runtime, const SettingsMarks& marks);
// Labels the button of the level in force "<level> (adapted)" while the running game
// has given up some of its features to hold the frame budget, and every other button
// with its plain name. Run each frame the panel shows.
void show_adaptation(Runtime& runtime, const SettingsMarks& marks);

// A control-mode button: mark the images, set the mode, store the choice.
void press_controls(Runtime& runtime, const SettingsMarks& marks, ControlsButton button);
void check_controls(Runtime& runtime, const SettingsMarks& marks);

// Marks the sound buttons for sound on or off.
void mark_sound(const SettingsMarks& marks, bool sound_on);
// A sound button: mark it, store "GameSound" (0 on, 1 off) and, when `apply_now`, set
// the audio-listener pause at once.
void press_sound(Runtime& runtime, const SettingsMarks& marks, bool sound_on, bool apply_now);
// Applies the stored sound choice to the listener and marks it.
void check_sound(Runtime& runtime, const SettingsMarks& marks);

}  // namespace tr
