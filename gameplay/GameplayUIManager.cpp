#include "gameplay/GameplayUIManager.h"

#include "platform/core/Runtime.h"

namespace tr {

Instance<GameplayUIManager> GameplayUIManager::instance;

void GameplayUIManager::describe(Describe<GameplayUIManager>& d) {
  d.name("GameplayUIManager");
  d.field("CashText", &GameplayUIManager::CashText);
  d.field("CoinText", &GameplayUIManager::CoinText);
  d.field("CupText", &GameplayUIManager::CupText);
  d.field("GiftText", &GameplayUIManager::GiftText);
  d.field("DiamondText", &GameplayUIManager::DiamondText);
  d.field("DestructionTimer", &GameplayUIManager::DestructionTimer);
  d.field("missionCompletePanel", &GameplayUIManager::missionCompletePanel);
  d.handler("UpdateUI", &GameplayUIManager::UpdateUI);
}

void GameplayUIManager::on_creation() { instance = this; }

void GameplayUIManager::on_start() { UpdateUI(); }

void GameplayUIManager::UpdateUI() {
  KeyValueStore& store = Runtime::current().store();
  const std::pair<Ref<Text>*, const char*> counters[] = {
      {&CashText, "TotalCash"}, {&CoinText, "TotalCoin"},       {&CupText, "TotalCup"},
      {&GiftText, "TotalGift"}, {&DiamondText, "TotalDiamond"},
  };
  for (const auto& [text, key] : counters) {
    if (*text) {
      (*text)->text = std::to_string(store.get_int(key));
    }
  }
}

}  // namespace tr
