/*
 * Holds two constant tables that tie each quality and controls button to what it applies, marks
 * and stores, and the functions that act on them. A press finds its row by button, applies it and
 * writes the row's stored number; a check goes the other way, from stored number to row, and
 * applies it without writing. Sound has just two states and needs no table. Choices take effect
 * through the runtime's globals and the quality level, while the widgets only mirror them.
 */
#include "shell/SettingsChoices.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSettings.h"

namespace tr {

namespace {

using enum OptionMark;

// Only Ultra turns the other two labels white; High lights its own label and leaves
// the others as they were. Levels 0 and 4 are never chosen.
constexpr std::array<QualityChoice, 4> kQuality{{
    {QualityButton::Low, 1, Selected, Unselected, Unselected, 3},
    {QualityButton::Medium, 2, Unselected, Selected, Unselected, 2},
    {QualityButton::High, 3, Unchanged, Unchanged, Selected, 1},
    {QualityButton::Ultra, 5, Unselected, Unselected, Selected, 0},
}};

// The steering wheel stores 1 and tilt 2. The kit's joystick mode is never chosen.
constexpr std::array<ControlsChoice, 3> kControls{{
    {ControlsButton::Tilt, Selected, Unselected, Unselected, ControlMode::Tilt, 2},
    {ControlsButton::Arrows, Unselected, Selected, Unselected, ControlMode::Buttons, 0},
    {ControlsButton::Steering, Unselected, Unselected, Selected, ControlMode::Wheel, 1},
}};

// Works for both Text and Image, since it needs only a color member. Null is accepted because a
// panel may lack some widgets, and Unchanged leaves whatever color an earlier choice set.
template <class Widget>
void apply_mark(Widget* widget, OptionMark mark) {
  if (widget == nullptr || mark == Unchanged) {
    return;
  }
  widget->color = mark == Selected ? kOptionSelected : kOptionUnselected;
}

// Shared by press and check, so a restored choice looks the same as a pressed one. It does not
// write the store; that is left to press_quality.
void apply_quality(Runtime& runtime, const SettingsMarks& marks, const QualityChoice& choice) {
  set_quality_level(runtime, choice.level);
  apply_mark(marks.low_text, choice.low);
  apply_mark(marks.medium_text, choice.medium);
  apply_mark(marks.high_text, choice.high);
}

// Sets the mode even when the panel has none of the three images, because apply_mark skips null
// widgets.
void apply_controls(Runtime& runtime, const SettingsMarks& marks, const ControlsChoice& choice) {
  apply_mark(marks.tilt, choice.tilt);
  apply_mark(marks.arrows, choice.arrows);
  apply_mark(marks.steering, choice.steering);
  runtime.globals().control_mode = choice.mode;
}

}  // namespace

// The table is constant and lives as long as the program, so the spans, references and pointers
// handed out by these lookups stay valid.
std::span<const QualityChoice> quality_choices() { return kQuality; }

// The button's enum value is the row index, so the rows must stay in enum order: Ultra is 3 and
// picks the fourth row, level 5. There is no range check.
const QualityChoice& quality_choice(QualityButton button) { return kQuality[static_cast<std::size_t>(button)]; }

// Stored numbers do not follow row order, so they must be searched for and not used as an index: 3
// finds Low at row 0, and 0 finds Ultra at row 3.
const QualityChoice* quality_for_stored(std::int32_t stored) {
  for (const auto& choice : kQuality) {
    if (choice.stored == stored) {
      return &choice;
    }
  }
  return nullptr;
}

std::span<const ControlsChoice> controls_choices() { return kControls; }

// Indexed by enum value like quality_choice. Steering is row 2 yet stores 1, so a stored number
// must go through controls_for_stored instead.
const ControlsChoice& controls_choice(ControlsButton button) { return kControls[static_cast<std::size_t>(button)]; }

const ControlsChoice* controls_for_stored(std::int32_t stored) {
  for (const auto& choice : kControls) {
    if (choice.stored == stored) {
      return &choice;
    }
  }
  return nullptr;
}

void press_quality(Runtime& runtime, const SettingsMarks& marks, QualityButton button) {
  const QualityChoice& choice = quality_choice(button);
  apply_quality(runtime, marks, choice);
  runtime.store().set_int("Graphics", choice.stored);
}

void check_quality(Runtime& runtime, const SettingsMarks& marks) {
  // A stored 1 (written by High) applies what High applies: level 3 with its label lit.
  const std::int32_t stored = runtime.store().get_int("Graphics");
  if (const QualityChoice* choice = quality_for_stored(stored)) {
    apply_quality(runtime, marks, *choice);
    return;
  }
  report_error("settings", "stored Graphics ", stored, " is not a quality choice; quality level stays ",
               runtime.globals().quality_level);
}

void show_adaptation(Runtime& runtime, const SettingsMarks& marks) {
  const GlobalState& globals = runtime.globals();
  const std::array<Text*, 4> labels{marks.low_text, marks.medium_text, marks.high_text, marks.ultra_text};
  // The buttons were laid out for one word: "<level> (adapted)" goes on two lines,
  // drawn a sixth smaller than the other labels so both lines sit inside the button
  // with room round them. The other labels keep the panel's size, which an adapted
  // label takes back once the level is whole again.
  std::int32_t panel_size = 0;
  // The adapted label is left out because its size is derived from the others. If it counted and
  // were the only label present, it would shrink again on each call. The largest size wins, so a
  // label that has just stopped being adapted, still small, does not pull the rest down.
  for (const QualityChoice& choice : kQuality) {
    const Text* label = labels[static_cast<std::size_t>(choice.button)];
    // Needs both the level in force and at least one step given up. Levels 0 and 4 match no row,
    // so no label is adapted then.
    const bool adapted = choice.level == globals.quality_level && globals.quality_steps > 0;
    if (label != nullptr && !adapted) {
      panel_size = std::max(panel_size, label->font_size);
    }
  }
  for (const QualityChoice& choice : kQuality) {
    Text* label = labels[static_cast<std::size_t>(choice.button)];
    if (label == nullptr) {
      continue;
    }
    std::string text(quality_level(choice.level).name);
    const bool adapted = choice.level == globals.quality_level && globals.quality_steps > 0;
    if (adapted) {
      text += " (adapted)";
    }
    if (label->text != text) {
      label->text = text;
    }
    // Zero means no plain label was found to measure, and sizes are left alone. Otherwise, with a
    // panel size of 24 the adapted label gets 24 * 5 / 6 = 20, and the floor of 1 keeps a tiny
    // size from rounding to 0.
    if (panel_size > 0) {
      label->font_size = adapted ? std::max<std::int32_t>(1, panel_size * 5 / 6) : panel_size;
    }
  }
}

void press_controls(Runtime& runtime, const SettingsMarks& marks, ControlsButton button) {
  const ControlsChoice& choice = controls_choice(button);
  apply_controls(runtime, marks, choice);
  runtime.store().set_int("VehicleControls", choice.stored);
}

void check_controls(Runtime& runtime, const SettingsMarks& marks) {
  const std::int32_t stored = runtime.store().get_int("VehicleControls");
  if (const ControlsChoice* choice = controls_for_stored(stored)) {
    apply_controls(runtime, marks, *choice);
    return;
  }
  report_error("settings", "stored VehicleControls ", stored,
               " is not a control mode; the control mode stays as it is");
}

void mark_sound(const SettingsMarks& marks, bool sound_on) {
  apply_mark(marks.sound_on, sound_on ? Selected : Unselected);
  apply_mark(marks.sound_off, sound_on ? Unselected : Selected);
}

// Without apply_now the listener keeps its present state, though the marks and the stored value
// already show the new choice.
void press_sound(Runtime& runtime, const SettingsMarks& marks, bool sound_on, bool apply_now) {
  mark_sound(marks, sound_on);
  if (apply_now) {
    runtime.globals().audio_listener_paused = !sound_on;
  }
  runtime.store().set_int("GameSound", sound_on ? 0 : 1);
}

void check_sound(Runtime& runtime, const SettingsMarks& marks) {
  // Only 0 means on; any other stored number is treated as off.
  const bool sound_on = runtime.store().get_int("GameSound") == 0;
  mark_sound(marks, sound_on);
  runtime.globals().audio_listener_paused = !sound_on;
}

}  // namespace tr
