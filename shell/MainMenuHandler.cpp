/*
 * The main menu's button handlers, bound to the scene by the names given in describe. Scene
 * buttons go through leave_for, which asks for an ad and then hands the scene name to the loading
 * manager. Panel buttons go through set_panel, which tolerates a reference the scene left unset.
 * The rest pass an address, a text or a quit request to the host. The rating prompt is the one
 * piece of state kept in the store: on_start reads it and RateUs closes it.
 */
#include "shell/MainMenuHandler.h"

#include <string>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "services/AdsManager.h"
#include "shell/LoadingManager.h"

namespace tr {

void MainMenuHandler::describe(Describe<MainMenuHandler>& d) {
  d.name("MainMenuHandler");
  d.field("AboutUsPanel", &MainMenuHandler::AboutUsPanel);
  d.field("RateUsPanel", &MainMenuHandler::RateUsPanel);
  d.field("SettingsPanel", &MainMenuHandler::SettingsPanel);
  d.field("BGPanel", &MainMenuHandler::BGPanel);
  d.field("ExitConfirmation", &MainMenuHandler::ExitConfirmation);
  d.handler("PlayButton", &MainMenuHandler::PlayButton);
  d.handler("Garage", &MainMenuHandler::Garage);
  d.handler("EndlessRoad", &MainMenuHandler::EndlessRoad);
  d.handler("RewardedVideo", &MainMenuHandler::RewardedVideo);
  d.handler("Settings", &MainMenuHandler::Settings);
  d.handler("SettingsExit", &MainMenuHandler::SettingsExit);
  d.handler("AboutUs", &MainMenuHandler::AboutUs);
  d.handler("AboutUsExit", &MainMenuHandler::AboutUsExit);
  d.handler("RateUs", &MainMenuHandler::RateUs);
  d.handler("MoreGames", &MainMenuHandler::MoreGames);
  d.handler("Share", &MainMenuHandler::Share);
  d.handler("PrivacyPolicy", &MainMenuHandler::PrivacyPolicy);
  d.handler("Exit", &MainMenuHandler::Exit);
  d.handler("ExitYes", &MainMenuHandler::ExitYes);
  d.handler("ExitNO", &MainMenuHandler::ExitNO);
}

void MainMenuHandler::on_start() {
  // RateUs becomes 1 on the first visit to gameplay; RatingComplete ends the prompt for
  // good. Otherwise the panel keeps whatever state the scene gave it.
  const KeyValueStore& store = Runtime::current().store();
  // With RateUs at 1 and RatingComplete at 0 the panel opens; with RatingComplete at 1 no value of
  // RateUs opens it.
  if (store.get_int("RatingComplete") != 1 && store.get_int("RateUs") >= 1) {
    set_panel(RateUsPanel, "RateUsPanel", true);
  }
}

// An unset panel is reported and skipped, so a handler that switches two panels still switches the
// other one. `field` serves only that report, to say which reference is unset.
void MainMenuHandler::set_panel(const Ref<SceneObject>& panel, const char* field, bool active) const {
  if (!panel) {
    report_error({"MainMenuHandler", object().name()}, field, " is not set in the scene");
    return;
  }
  panel->set_active(active);
}

void MainMenuHandler::leave_for(const char* scene) const {
  // The ad is only asked for: the scene change never waits for it to close.
  if (AdsManager::instance) {
    AdsManager::instance->ShowInterstitialAd();
  }
  // LoadScene is called through this instance, so without one the menu reports the scene it was
  // asked for and stays open.
  if (!LoadingManager::instance) {
    report_error("MainMenuHandler", "no loading manager in this scene; cannot open ", scene);
    return;
  }
  LoadingManager::instance->LoadScene(scene);
}

void MainMenuHandler::PlayButton() { leave_for("Gameplay"); }

void MainMenuHandler::Garage() { leave_for("Garage"); }

void MainMenuHandler::EndlessRoad() { leave_for("EndlessRoad"); }

void MainMenuHandler::RewardedVideo() {
  // The ads manager grants the reward; the menu has none of its own.
  if (AdsManager::instance) {
    AdsManager::instance->ShowVideoRewardedAd();
  }
}

// BGPanel is switched opposite to the panel being opened or closed. AboutUs and Exit pair with it
// in the same way, and each closing handler reverses both switches of its opener.
void MainMenuHandler::Settings() {
  set_panel(BGPanel, "BGPanel", false);
  set_panel(SettingsPanel, "SettingsPanel", true);
}

void MainMenuHandler::SettingsExit() {
  set_panel(BGPanel, "BGPanel", true);
  set_panel(SettingsPanel, "SettingsPanel", false);
}

void MainMenuHandler::AboutUs() {
  set_panel(AboutUsPanel, "AboutUsPanel", true);
  set_panel(BGPanel, "BGPanel", false);
}

void MainMenuHandler::AboutUsExit() {
  set_panel(AboutUsPanel, "AboutUsPanel", false);
  set_panel(BGPanel, "BGPanel", true);
}

void MainMenuHandler::RateUs() {
  Runtime& runtime = Runtime::current();
  // Recorded on the press itself, before the store page opens: the menu does not learn whether a
  // rating was given, and on_start will not open the prompt again.
  runtime.store().set_int("RatingComplete", 1);
  set_panel(RateUsPanel, "RateUsPanel", false);
  const BuildSettings& build = runtime.build_settings();
  runtime.host().open_address(build.app_details_address(build.application_id));
}

void MainMenuHandler::MoreGames() {
  Runtime& runtime = Runtime::current();
  runtime.host().open_address(runtime.build_settings().developer_page_address());
}

void MainMenuHandler::Share() {
  Runtime& runtime = Runtime::current();
  const BuildSettings& build = runtime.build_settings();
  // The message and the game's own store address are sent as one text, with the address on a line
  // of its own.
  runtime.host().share_text(std::string(kShareMessage) + "\n" + build.app_details_address(build.application_id));
}

void MainMenuHandler::PrivacyPolicy() {
  Runtime& runtime = Runtime::current();
  runtime.host().open_address(runtime.build_settings().privacy_policy_address);
}

void MainMenuHandler::Exit() {
  set_panel(ExitConfirmation, "ExitConfirmation", true);
  set_panel(BGPanel, "BGPanel", false);
}

void MainMenuHandler::ExitYes() { Runtime::current().host().quit(); }

void MainMenuHandler::ExitNO() {
  set_panel(ExitConfirmation, "ExitConfirmation", false);
  set_panel(BGPanel, "BGPanel", true);
}

}  // namespace tr
