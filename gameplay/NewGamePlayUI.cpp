/*
 * Shows the result panels and leads every exit through one private helper. Failing freezes the
 * runtime's clock, completing does not, and the helper sets the clock running before it hands a
 * scene name to LoadingManager. The instance is set on start, so callers test it first.
 */
#include "gameplay/NewGamePlayUI.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "services/AdsManager.h"
#include "shell/LoadingManager.h"

namespace tr {

Instance<NewGamePlayUI> NewGamePlayUI::instance;

void NewGamePlayUI::describe(Describe<NewGamePlayUI>& d) {
  d.name("NewGamePlayUI");
  d.field("BlackoutCanvas", &NewGamePlayUI::BlackoutCanvas);
  d.field("LevelCompletePanel", &NewGamePlayUI::LevelCompletePanel);
  d.field("LevelFailedPanel", &NewGamePlayUI::LevelFailedPanel);
  d.field("ParkingImage", &NewGamePlayUI::ParkingImage);
  d.field("ParkingAudio", &NewGamePlayUI::ParkingAudio);
  d.handler("LevelCompleteUI", &NewGamePlayUI::LevelCompleteUI);
  d.handler("LevelFailedUI", &NewGamePlayUI::LevelFailedUI);
  d.handler("Restart", &NewGamePlayUI::Restart);
  d.handler("Home", &NewGamePlayUI::Home);
  d.handler("Next", &NewGamePlayUI::Next);
}

void NewGamePlayUI::on_start() { instance = this; }

void NewGamePlayUI::LevelCompleteUI() {
  if (LevelCompletePanel) {
    LevelCompletePanel->set_active(true);
  }
  // The ad is optional: without an ads manager the panel still shows.
  if (AdsManager::instance) {
    AdsManager::instance->ShowVideoAd();
  }
}

void NewGamePlayUI::LevelFailedUI() {
  Runtime::current().set_time_scale(0.0);
  if (LevelFailedPanel) {
    LevelFailedPanel->set_active(true);
  }
}

void NewGamePlayUI::leave_for(const char* scene) {
  // Undoes the zero scale that LevelFailedUI may have set. It comes before the loading-manager
  // check, so time runs again even when the load is refused.
  Runtime::current().set_time_scale(1.0);
  if (!LoadingManager::instance) {
    report_error("NewGamePlayUI", "no loading manager in the scene; cannot load ", scene);
    return;
  }
  LoadingManager::instance->LoadScene(scene);
}

void NewGamePlayUI::Restart() { leave_for("Gameplay"); }

void NewGamePlayUI::Home() { leave_for("MainMenu"); }

void NewGamePlayUI::Next() { leave_for("LevelSelection"); }

}  // namespace tr
