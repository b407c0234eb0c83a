/*
 * Pays out a pickup on the player's contact and keeps a collected one hidden. The object's tag
 * picks a row in a table of kinds, which supplies the sound, popup, total and amount, while its
 * name is the store key that on_start tests for 1. The total and the mark are written with or
 * without a HUD.
 */
#include "world/ItemsScript.h"

#include <array>
#include <string_view>

#include "gameplay/GameplayUIManager.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"

namespace tr {

namespace {

// One kind of pickup: its tag, the HUD's clip and popup for it, its total and amount.
struct Kind {
  std::string_view tag;
  // Pointers to members let one loop serve the different kinds: `hud->*kind.clip` reads that
  // kind's clip from the current HUD.
  Ref<AudioClip> GameplayUIManager::*clip;
  Ref<SceneObject> GameplayUIManager::*popup;
  std::string_view total;
  std::int32_t amount;
};

constexpr std::array kKinds{
    Kind{"Cash", &GameplayUIManager::Cash, &GameplayUIManager::CashCollectedAnim, "TotalCash", 100},
    Kind{"Coin", &GameplayUIManager::Coin, &GameplayUIManager::CoinCollectedAnim, "TotalCoin", 5},
    Kind{"Cup", &GameplayUIManager::Cup, &GameplayUIManager::CupCollectedAnim, "TotalCup", 1},
    Kind{"Diamond", &GameplayUIManager::Diamond, &GameplayUIManager::DiamondCollectedAnim, "TotalDiamond", 1},
    Kind{"Gift", &GameplayUIManager::Gift, &GameplayUIManager::GiftCollectedAnim, "TotalGift", 1},
};

}  // namespace

void ItemsScript::describe(Describe<ItemsScript>& d) { d.name("ItemsScript"); }

void ItemsScript::on_start() {
  if (Runtime::current().store().get_int(object().name()) == 1) {
    object().set_active(false);
  }
}

void ItemsScript::on_trigger_enter(Collider& other) {
  if (other.object().tag() != "Player") {
    return;
  }
  KeyValueStore& store = Runtime::current().store();
  GameplayUIManager* hud = GameplayUIManager::instance.get();
  // A "Coin" item skips the Cash row, adds 5 to TotalCoin, is hidden and leaves the loop.
  for (const Kind& kind : kKinds) {
    if (object().tag() != kind.tag) {
      continue;
    }
    if (hud != nullptr) {
      if (hud->ItemsFx && hud->*kind.clip) {
        hud->ItemsFx->play_once((hud->*kind.clip).get());
      }
      if (const Ref<SceneObject>& popup = hud->*kind.popup) {
        popup->set_active(true);
      }
    }
    (void)store.add_int(kind.total, kind.amount);
    object().set_active(false);
    break;
  }
  // Reached for an unmatched tag too: such an item stays visible now and hides at its next start.
  store.set_int(object().name(), 1);
  if (hud != nullptr) {
    hud->UpdateUI();
  }
}

}  // namespace tr
