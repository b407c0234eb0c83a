#pragma once

#include <string>

#include "platform/core/Reflection.h"

namespace tr {

// The game's own cross-promotion interstitial: a full-screen window over every scene
// listing the apps of the cached catalogue (the descriptor and icons the promotion card
// keeps in the data folder) other than the running one, each with its icon, its title
// and a button to its store page, and a close button. With no such app (no catalogue
// yet, or only this game) it shows nothing. It lives for the whole run.
class CrossPromoInterstitial final : public ComponentOf<CrossPromoInterstitial> {
 public:
  static void describe(Describe<CrossPromoInterstitial>& d);
  static Instance<CrossPromoInterstitial> instance;
  // Apps shown at most, in catalogue order.
  static constexpr int kMaxApps = 4;

  void on_creation() override;

  // Shows the window when there is an app to offer (and it is not showing already).
  void ShowAsInterstitial();
  [[nodiscard]] bool showing() const { return static_cast<bool>(window_); }

  // The window's buttons.
  void OpenApp(std::string app_id);
  void Close();

 private:
  Ref<SceneObject> window_;
};

}  // namespace tr
