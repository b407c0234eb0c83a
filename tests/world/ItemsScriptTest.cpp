/*
 * Tests the items a player picks up by driving through them. Each test loads a street with chosen
 * items, sends a vehicle into one and back, and then looks at the store, the HUD and the items.
 * The store belongs to the fixture and outlives a scene, so loading the street again with the same
 * names plays the part of a later visit, with the earlier one's totals and marks still saved.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gameplay/GameplayUIManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneBuilder.h"
#include "platform/ui/Text.h"
#include "tests/support/PhysicsTestRuntime.h"
#include "world/ItemsScript.h"

namespace tr::test {
namespace {

// A street scene, loaded again as a new visit would: the HUD with its item sound,
// popups and counters, the player's truck and a traffic car parked at the south end,
// and a row of items up the street, 20 m apart, whose tags and names each test gives.
class ItemsScriptTest : public ::testing::Test, public PhysicsTestRuntime {
 protected:
  // The tag decides what the item pays, and the name is the store key under which it is marked as
  // collected.
  struct Item {
    std::string tag;
    std::string name;
  };

  ItemsScriptTest() {
    for (const char* name : {"Cash", "Coin", "Cup", "Diamond", "Gift"}) {
      // The fixture owns the clips, because the HUD is given plain pointers to them and is built
      // anew with each load.
      clips_.push_back(std::make_shared<AudioClip>(name, std::vector<float>(2205, 0.2F), 44100));
    }
  }
  // The instance is static and would otherwise carry over from this test into the next.
  ~ItemsScriptTest() override { GameplayUIManager::instance = nullptr; }

  void load(const std::vector<Item>& items) {
    // The items are captured by value, so the recipe keeps its own list for whenever the scene is
    // built.
    runtime.register_scene("Street", SceneRecipe{{}, [this, items](SceneBuild& b) { build(b.scene(), items); }});
    ASSERT_TRUE(runtime.load_scene_now("Street"));
    steps(2);
  }

  void build(Scene& s, const std::vector<Item>& items) {
    SceneObject& ground_object = s.create_object("Ground");
    ground_object.set_position(Vec3(0.0F, -0.5F, 0.0F));
    // The box is 1 m high with its centre at -0.5, so the ground's surface is at height 0.
    ground_object.add_component<BoxCollider>().size = Vec3(200.0F, 1.0F, 400.0F);
    SceneObject& hud_object = s.create_object("HUD");
    auto h = std::make_shared<GameplayUIManager>();
    auto popup = [&](const char* name) {
      SceneObject& o = hud_object.add_child(name);
      // Popups start hidden, so one that is active later was shown by an item.
      o.set_active(false);
      return &o;
    };
    h->CashCollectedAnim = popup("CashCollectedAnim");
    h->CoinCollectedAnim = popup("CoinCollectedAnim");
    h->CupCollectedAnim = popup("CupCollectedAnim");
    h->DiamondCollectedAnim = popup("DiamondCollectedAnim");
    h->GiftCollectedAnim = popup("GiftCollectedAnim");
    h->ItemsFx = &hud_object.add_child("ItemsFx").add_component<AudioSource>();
    h->Cash = clips_[0].get();
    h->Coin = clips_[1].get();
    h->Cup = clips_[2].get();
    h->Diamond = clips_[3].get();
    h->Gift = clips_[4].get();
    h->CashText = &hud_object.add_child("CashText").add_component<Text>();
    h->CoinText = &hud_object.add_child("CoinText").add_component<Text>();
    h->CupText = &hud_object.add_child("CupText").add_component<Text>();
    h->DiamondText = &hud_object.add_child("DiamondText").add_component<Text>();
    h->GiftText = &hud_object.add_child("GiftText").add_component<Text>();
    // Attached after its fields are filled, so the HUD has its references from the start.
    hud_object.attach(h);
    auto vehicle = [&](const char* name, const char* tag, float x) {
      SceneObject& v = s.create_object(name);
      // Parked 150 m south of the first item, well clear of its volume.
      v.set_position(Vec3(x, 0.6F, -150.0F));
      v.set_tag(tag);
      v.add_component<RigidBody>().mass = 5000.0F;
      v.add_component<BoxCollider>().size = Vec3(2.5F, 1.0F, 8.0F);
    };
    // The two vehicles differ just in name, tag and place, so a different outcome for the car
    // comes down to its tag.
    vehicle("Truck", "Player", 0.0F);
    vehicle("Car", "Traffic", 10.0F);
    for (std::size_t n = 0; n < items.size(); ++n) {
      SceneObject& item = s.create_object(items[n].name);
      item.set_tag(items[n].tag);
      // A vehicle 8 m long reaches 4 m from its centre and an item's volume 1.1 m, so 20 m between
      // items keeps a visit to one from touching its neighbour.
      item.set_position(Vec3(0.0F, 0.0F, 20.0F * static_cast<float>(n)));
      auto& box = item.add_component<BoxCollider>();
      box.is_trigger = true;
      // Half of the 2.4 m height, so the volume stands on the ground.
      box.center = Vec3(0.0F, 1.2F, 0.0F);
      box.size = Vec3(2.2F, 2.4F, 2.2F);
      item.add_component<ItemsScript>();
    }
  }

  [[nodiscard]] SceneObject& find(const std::string& path) const {
    SceneObject* o = runtime.active_scene()->find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // Returns each match, hidden ones included, because two items may share a name and a search by
  // path gives back a single object.
  [[nodiscard]] std::vector<SceneObject*> items_named(const std::string& name) const {
    std::vector<SceneObject*> out;
    for (const auto& root : runtime.active_scene()->roots()) {
      if (root->name() == name) {
        out.push_back(root.get());
      }
    }
    return out;
  }
  [[nodiscard]] GameplayUIManager& hud() const { return *GameplayUIManager::instance.get(); }

  // Drives a vehicle into the n-th item's volume and back to where it was parked.
  void collect(const std::string& vehicle, std::size_t n) {
    RigidBody* body = find(vehicle).get_component<RigidBody>();
    // Copied before the teleport, as it is where the vehicle goes back to.
    const Vec3 parked = body->object().position();
    body->teleport(Vec3(0.0F, 0.6F, 20.0F * static_cast<float>(n)), Quat(1.0F, 0.0F, 0.0F, 0.0F));
    body->set_velocity(Vec3(0.0F));
    // One step inside the volume for the touch to register, then one step back at the parking
    // place, so that a second call enters the volume anew.
    steps(1);
    body->teleport(parked, Quat(1.0F, 0.0F, 0.0F, 0.0F));
    steps(1);
  }

  std::vector<std::shared_ptr<AudioClip>> clips_;
};

// Pointers to the HUD's members let one test body reach the popup and the counter of whichever
// kind it is run for.
struct KindCase {
  const char* tag;
  const char* total;
  std::int32_t amount;
  Ref<SceneObject> GameplayUIManager::*popup;
  Ref<Text> GameplayUIManager::*counter;
};
// Prints a case by its tag in GoogleTest's output.
[[maybe_unused]] void PrintTo(const KindCase& c, std::ostream* out) { *out << c.tag; }

// The base fixture is already a GoogleTest test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ItemsScriptKindsTest : public ItemsScriptTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ItemsScriptKindsTest, aCollectedItemRaisesItsTotalOnceShowsItsPopupAndStaysHiddenOnTheNextVisit) {
  const KindCase& c = GetParam();
  // Starting from 7 shows that the amount is added and not written over the total: cash must end
  // at 107.
  store.set_int(c.total, 7);
  load({{c.tag, "PickupA"}});
  collect("Truck", 0);
  EXPECT_EQ(store.get_int(c.total), 7 + c.amount);
  EXPECT_EQ(store.get_int("PickupA"), 1);
  EXPECT_TRUE((hud().*c.popup)->active_self());
  EXPECT_TRUE(hud().ItemsFx->is_playing());
  EXPECT_EQ((hud().*c.counter)->text, std::to_string(7 + c.amount));
  EXPECT_FALSE(find("PickupA").active_self());
  // The other four totals must stay untouched, so a tag cannot pay into the wrong one.
  for (const char* other : {"TotalCash", "TotalCoin", "TotalCup", "TotalDiamond", "TotalGift"}) {
    if (std::string(other) != c.total) {
      EXPECT_EQ(store.get_int(other), 0) << other;
    }
  }
  // The next visit: the item starts hidden and nothing more is paid.
  load({{c.tag, "PickupA"}});
  EXPECT_FALSE(find("PickupA").active_self());
  // Drives through the hidden item again: the total must stay where the first visit left it.
  collect("Truck", 0);
  EXPECT_EQ(store.get_int(c.total), 7 + c.amount);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ItemsScriptKindsTest,
    ::testing::Values(
        KindCase{"Cash", "TotalCash", 100, &GameplayUIManager::CashCollectedAnim, &GameplayUIManager::CashText},
        KindCase{"Coin", "TotalCoin", 5, &GameplayUIManager::CoinCollectedAnim, &GameplayUIManager::CoinText},
        KindCase{"Cup", "TotalCup", 1, &GameplayUIManager::CupCollectedAnim, &GameplayUIManager::CupText},
        KindCase{"Diamond", "TotalDiamond", 1, &GameplayUIManager::DiamondCollectedAnim,
                 &GameplayUIManager::DiamondText},
        KindCase{"Gift", "TotalGift", 1, &GameplayUIManager::GiftCollectedAnim, &GameplayUIManager::GiftText}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.tag); });

TEST_F(ItemsScriptTest, onlyThePlayersVehicleCollects) {
  load({{"Cash", "PickupA"}});
  collect("Car", 0);
  EXPECT_EQ(store.get_int("TotalCash"), 0);
  EXPECT_EQ(store.get_int("PickupA"), 0);
  EXPECT_TRUE(find("PickupA").active_self());
  EXPECT_FALSE(hud().CashCollectedAnim->active_self());
}

TEST_F(ItemsScriptTest, aNeutralItemIsOnlyMarkedAndStaysUntilTheNextVisit) {
  load({{"Untagged", "PickupA"}});
  collect("Truck", 0);
  // A second pass, since the item is still there: the mark must stay at 1 and not count up.
  collect("Truck", 0);
  EXPECT_EQ(store.get_int("PickupA"), 1);
  EXPECT_TRUE(find("PickupA").active_self());
  EXPECT_FALSE(hud().ItemsFx->is_playing());
  for (const char* total : {"TotalCash", "TotalCoin", "TotalCup", "TotalDiamond", "TotalGift"}) {
    EXPECT_EQ(store.get_int(total), 0) << total;
  }
  for (const auto* popup : {&hud().CashCollectedAnim, &hud().CoinCollectedAnim, &hud().GiftCollectedAnim}) {
    EXPECT_FALSE((*popup)->active_self());
  }
  // The mark alone is enough to hide the item on the next visit, although it paid nothing.
  load({{"Untagged", "PickupA"}});
  EXPECT_FALSE(find("PickupA").active_self());
}

// The name is the key, so the coin's mark also stands for the gift, but it takes effect when the
// scene is loaded again.
TEST_F(ItemsScriptTest, twoItemsOfOneNameShareTheirKeySoCollectingEitherHidesBothFromTheNextVisit) {
  load({{"Coin", "PickupTwin"}, {"Gift", "PickupTwin"}, {"Cash", "PickupOther"}});
  collect("Truck", 0);
  const std::vector<SceneObject*> twins = items_named("PickupTwin");
  ASSERT_EQ(twins.size(), 2U);
  EXPECT_FALSE(twins[0]->active_self());
  EXPECT_TRUE(twins[1]->active_self()) << "the other stays for this visit";
  load({{"Coin", "PickupTwin"}, {"Gift", "PickupTwin"}, {"Cash", "PickupOther"}});
  for (SceneObject* twin : items_named("PickupTwin")) {
    EXPECT_FALSE(twin->active_self());
  }
  // An item with a name of its own shows that the reload hides by key and not the whole row.
  EXPECT_TRUE(find("PickupOther").active_self());
}

}  // namespace
}  // namespace tr::test
