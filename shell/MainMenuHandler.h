#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// The main menu's buttons: scene changes, the sub-panels that take the main button
// panel's place, the store, share and privacy pages, the free-reward video and quitting.
// When it starts it offers the rate-us panel to a player who has played at least once
// and has not pressed the rate button yet.
class MainMenuHandler final : public ComponentOf<MainMenuHandler> {
 public:
  static void describe(Describe<MainMenuHandler>& d);

  static constexpr const char* kShareMessage = "Try This Game, It's Awesome.";

  Ref<SceneObject> AboutUsPanel;
  Ref<SceneObject> RateUsPanel;
  Ref<SceneObject> SettingsPanel;
  Ref<SceneObject> BGPanel;
  Ref<SceneObject> ExitConfirmation;

  void on_start() override;

  void PlayButton();
  void Garage();
  void EndlessRoad();
  void RewardedVideo();
  void Settings();
  void SettingsExit();
  void AboutUs();
  void AboutUsExit();
  void RateUs();
  void MoreGames();
  void Share();
  void PrivacyPolicy();
  void Exit();
  void ExitYes();
  void ExitNO();

 private:
  // Sets a panel's active flag; a panel missing from the scene is logged and skipped.
  void set_panel(const Ref<SceneObject>& panel, const char* field, bool active) const;
  // The interstitial, then the scene change through the scene's loading manager.
  void leave_for(const char* scene) const;
};

}  // namespace tr
