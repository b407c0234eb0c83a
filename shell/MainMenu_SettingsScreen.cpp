/*
 * Connects one settings panel's widgets and buttons to the shared rules in SettingsChoices. Each
 * handler passes the current runtime and a fresh set of widget pointers to a free function, which
 * does the marking, applying and storing. The component keeps no copy of the player's choices:
 * they live in the runtime's store and globals. Starting the panel applies what is stored, a press
 * changes it, and the per-frame call only refreshes the quality labels.
 */
#include "shell/MainMenu_SettingsScreen.h"

#include "platform/core/Runtime.h"

namespace tr {

void MainMenu_SettingsScreen::describe(Describe<MainMenu_SettingsScreen>& d) {
  d.name("MainMenu_SettingsScreen");
  d.field("LowText", &MainMenu_SettingsScreen::LowText);
  d.field("MediumText", &MainMenu_SettingsScreen::MediumText);
  d.field("HighText", &MainMenu_SettingsScreen::HighText);
  d.field("UltraText", &MainMenu_SettingsScreen::UltraText);
  d.field("Tilt", &MainMenu_SettingsScreen::Tilt);
  d.field("Arrows", &MainMenu_SettingsScreen::Arrows);
  d.field("Steering", &MainMenu_SettingsScreen::Steering);
  d.field("SoundOn", &MainMenu_SettingsScreen::SoundOn);
  d.field("SoundOff", &MainMenu_SettingsScreen::SoundOff);
  d.field("PauseAudio", &MainMenu_SettingsScreen::PauseAudio);
  d.field("BackToGarageBtn", &MainMenu_SettingsScreen::BackToGarageBtn);
  d.field("LeaveMissionBtn", &MainMenu_SettingsScreen::LeaveMissionBtn);
  d.handler("CheckSound", &MainMenu_SettingsScreen::CheckSound);
  d.handler("CheckQuality", &MainMenu_SettingsScreen::CheckQuality);
  d.handler("CheckControls", &MainMenu_SettingsScreen::CheckControls);
  d.handler("Low", &MainMenu_SettingsScreen::Low);
  d.handler("Medium", &MainMenu_SettingsScreen::Medium);
  d.handler("High", &MainMenu_SettingsScreen::High);
  d.handler("Ultra", &MainMenu_SettingsScreen::Ultra);
  d.handler("TiltControls", &MainMenu_SettingsScreen::TiltControls);
  d.handler("ArrowsControls", &MainMenu_SettingsScreen::ArrowsControls);
  d.handler("SteeringControls", &MainMenu_SettingsScreen::SteeringControls);
  d.handler("PauseSound", &MainMenu_SettingsScreen::PauseSound);
  d.handler("ResumeSound", &MainMenu_SettingsScreen::ResumeSound);
}

// Filled by position, so the order must follow the fields of SettingsMarks: four texts, three
// control images, then sound on and sound off. Swapping two of the same type would still compile
// but would mark the wrong widget.
SettingsMarks MainMenu_SettingsScreen::marks() const {
  return SettingsMarks{LowText.get(), MediumText.get(), HighText.get(), UltraText.get(), Tilt.get(),
                       Arrows.get(),  Steering.get(),   SoundOn.get(),  SoundOff.get()};
}

// Each check reads its own stored key, so a quality or controls value that is rejected does not
// keep the others from being applied.
void MainMenu_SettingsScreen::on_start() {
  CheckSound();
  CheckQuality();
  CheckControls();
}

// Polled because the level and the adaptation steps are read from the runtime's globals, which can
// change without a press on this panel.
void MainMenu_SettingsScreen::on_frame() { show_adaptation(Runtime::current(), marks()); }

void MainMenu_SettingsScreen::CheckSound() { check_sound(Runtime::current(), marks()); }
void MainMenu_SettingsScreen::CheckQuality() { check_quality(Runtime::current(), marks()); }
void MainMenu_SettingsScreen::CheckControls() { check_controls(Runtime::current(), marks()); }

void MainMenu_SettingsScreen::Low() { press_quality(Runtime::current(), marks(), QualityButton::Low); }
void MainMenu_SettingsScreen::Medium() { press_quality(Runtime::current(), marks(), QualityButton::Medium); }
void MainMenu_SettingsScreen::High() { press_quality(Runtime::current(), marks(), QualityButton::High); }
void MainMenu_SettingsScreen::Ultra() { press_quality(Runtime::current(), marks(), QualityButton::Ultra); }

void MainMenu_SettingsScreen::TiltControls() { press_controls(Runtime::current(), marks(), ControlsButton::Tilt); }
void MainMenu_SettingsScreen::ArrowsControls() { press_controls(Runtime::current(), marks(), ControlsButton::Arrows); }
void MainMenu_SettingsScreen::SteeringControls() {
  press_controls(Runtime::current(), marks(), ControlsButton::Steering);
}

// In the menu the sound choice is heard at once.
void MainMenu_SettingsScreen::PauseSound() { press_sound(Runtime::current(), marks(), false, true); }
// The first flag is the choice, the second applies it now: this call unpauses the listener and
// stores 0, while PauseSound pauses it and stores 1.
void MainMenu_SettingsScreen::ResumeSound() { press_sound(Runtime::current(), marks(), true, true); }

}  // namespace tr
