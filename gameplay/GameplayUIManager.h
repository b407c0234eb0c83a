#pragma once

#include "platform/core/Reflection.h"
#include "platform/ui/Text.h"

namespace tr {

// The gameplay HUD: the counters of the five stored totals and the panels the
// side-mission flow shows.
class GameplayUIManager final : public ComponentOf<GameplayUIManager> {
 public:
  static void describe(Describe<GameplayUIManager>& d);
  static Instance<GameplayUIManager> instance;

  Ref<Text> CashText;
  Ref<Text> CoinText;
  Ref<Text> CupText;
  Ref<Text> GiftText;
  Ref<Text> DiamondText;
  Ref<SceneObject> DestructionTimer;
  Ref<SceneObject> missionCompletePanel;

  void on_creation() override;
  void on_start() override;

  // Rewrites the five counters from the profile store.
  void UpdateUI();
};

}  // namespace tr
