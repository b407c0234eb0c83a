/*
 * Opens the game's own garage scene on a simulated runtime, presses its buttons by calling the
 * components' handlers, and checks what is shown, what lands in the profile and which scene comes
 * next. The base fixture wires a recording store into the runtime, registers the game's types and
 * content, and adds bare scenes for the two exits. A test writes the profile values the scene
 * reads at its start, calls open(), and only then touches the component singletons. Time moves
 * only through frames(), so waits are exact frame counts. The exit tests add a running ads
 * service, because an open ad holds back the scene change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "garage/ColorChanger.h"
#include "garage/Garage.h"
#include "garage/VehicleSelection.h"
#include "platform/ads/HouseAds.h"
#include "platform/core/Log.h"
#include "platform/core/MemoryStore.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneBuilder.h"
#include "platform/ui/Image.h"
#include "services/AdsManager.h"
#include "shell/LoadingManager.h"
#include "tests/support/NamedCases.h"

#ifndef TR_CONTENT_DIR
#error "TR_CONTENT_DIR names the game's content folder"
#endif

namespace tr::test {
namespace {

// The profile, with every write kept in order.
class RecordingStore final : public KeyValueStore {
 public:
  [[nodiscard]] std::int32_t get_int(std::string_view key) const override { return store_.get_int(key); }
  void set_int(std::string_view key, std::int32_t value) override {
    // The record is made before the value is passed on, as "key=value", so buying vehicle 1
    // appears as "Car1=1". Writes of a value that is already stored are recorded too, which lets a
    // test catch a second, redundant write.
    writes.push_back(std::string(key) + "=" + std::to_string(value));
    store_.set_int(key, value);
  }
  [[nodiscard]] std::string get_string(std::string_view key) const override { return store_.get_string(key); }
  void set_string(std::string_view key, std::string_view value) override {
    writes.push_back(std::string(key) + "=" + std::string(value));
    store_.set_string(key, value);
  }
  // Goes straight to the inner store, so a change made by adding does not show up in writes.
  std::int32_t add_int(std::string_view key, std::int64_t delta) override { return store_.add_int(key, delta); }
  [[nodiscard]] std::vector<StoreEntry> entries() const override { return store_.entries(); }

  std::vector<std::string> writes;

 private:
  MemoryStore store_;
};

// The runtime gets the address of the store and the fixture keeps the object, so the store has to
// stay alive for as long as the runtime does.
RuntimeOptions options(RecordingStore& store) {
  RuntimeOptions o;
  o.content_dir = TR_CONTENT_DIR;
  o.store = &store;
  return o;
}

// The game's Garage scene with its catalogue; the scenes it leaves for are stand-ins.
class GarageTest : public ::testing::Test {
 protected:
  GarageTest() : runtime(options(store)) {
    register_game_types(runtime.types());
    register_game_content(runtime);
    for (const char* name : {"LevelSelection", "MainMenu"}) {
      runtime.register_scene(name, SceneRecipe{{}, [](SceneBuild& b) { b.scene().create_object("Root"); }});
    }
    // Drops the lines logged while registering, so that a test reading the history sees only what
    // came after the fixture was built.
    Log::global().clear_history();
  }
  // Each step is a sixtieth of a second of game time, so frames(90) is 1.5 seconds.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      runtime.advance(1.0 / 60.0);
    }
  }
  // Profile values that the scene reads at its start must be set before this call. The assertion
  // leaves only this helper when it fails; the calling test carries on.
  void open() {
    ASSERT_TRUE(runtime.load_scene_now("Garage"));
    frames(1);
  }
  // Reads the singleton afresh on each call. It is dereferenced without a check, so open() must
  // have loaded the scene first.
  [[nodiscard]] VehicleSelection& selection() const { return *VehicleSelection::instance.get(); }
  [[nodiscard]] std::string price_line() const { return selection().PriceText->text; }
  // Looks at the object's own flag, not at its parents, so a child of a hidden panel can still
  // count as shown. An empty reference counts as hidden.
  [[nodiscard]] bool shown(const Ref<SceneObject>& o) const { return o && o->active_self(); }
  // Walks right one vehicle per press, as a player would, and never left. The index must be below
  // vehicle_count(): the right button stops at the last vehicle, so a larger index would never be
  // reached and the loop would not end.
  void go_to(int index) {
    while (selection().carindex < index) {
      selection().RightBtnFun();
    }
  }

  // Declared before the runtime, which holds its address: members are built in this order and
  // destroyed in reverse, so the store is there for the runtime's whole life.
  RecordingStore store;
  Runtime runtime;
};

TEST_F(GarageTest, theCatalogueFillsEveryListOfTheBrowser) {
  open();
  const VehicleSelection& s = selection();
  ASSERT_GE(s.vehicle_count(), 6);
  // The browser uses one index for all of these lists, so each has to be as long as Cars for every
  // vehicle to have its stats, price, name and bar values.
  for (const std::size_t size : {s.Stats.size(), s.Price.size(), s.Name.size(), s.SpeedValue.size(),
                                 s.AccelerationValue.size(), s.HandleValue.size(), s.GripValue.size()}) {
    EXPECT_EQ(size, s.Cars.size());
  }
  EXPECT_EQ(s.Price[0], 0);
  EXPECT_EQ(s.NameText->text, "Garbage Truck");
  EXPECT_TRUE(shown(s.Cars[0]) && shown(s.Stats[0]));
  EXPECT_FALSE(shown(s.Cars[1]) || shown(s.Stats[1]));
  // The history was cleared by the fixture, so a line naming the browser or the catalogue would
  // come from opening the garage and would mean that something went wrong while filling it.
  for (const std::string& line : Log::global().history()) {
    EXPECT_EQ(line.find("VehicleSelection"), std::string::npos) << line;
    EXPECT_EQ(line.find("catalogue"), std::string::npos) << line;
  }
}

TEST_F(GarageTest, aFreshProfileOwnsVehicleZeroOnEveryVisitAndNothingElse) {
  store.set_int("Car0", 7);  // edited: still owned once the garage opens
  store.set_int("Car1", 2);  // any value but 1 is not owned
  open();
  EXPECT_EQ(store.get_int("Car0"), 1);
  EXPECT_EQ(price_line(), "OWNED");
  // Moves on to vehicle 1, whose stored 2 must read as not owned: the price is offered and neither
  // selecting nor tuning is.
  selection().RightBtnFun();
  EXPECT_EQ(price_line(), "BUY: " + std::to_string(selection().Price[1]) + " xp");
  EXPECT_TRUE(shown(selection().buyBtn));
  EXPECT_FALSE(shown(selection().selectbtn) || shown(selection().TuneButton));
}

struct PurchaseCase {
  const char* name;
  const char* handler;  // "cash" or "earning"
  int vehicle;
  // Keeps the cases free of the catalogue's real prices: 0 is exactly enough, and -1 is one short
  // whatever the vehicle costs.
  int balance_less_price;  // balance = price + this
  bool bought;
};
TR_PRINT_CASE_BY_NAME(PurchaseCase)

const PurchaseCase kPurchases[] = {
    {"cash equal to the price", "cash", 1, 0, true},
    {"cash one below the price", "cash", 1, -1, false},
    {"cash well above the price", "cash", 4, 5000, true},
    {"earning equal to the price", "earning", 5, 0, true},
    {"earning one below the price", "earning", 5, -1, false},
    {"earning buys a cash vehicle too", "earning", 2, 0, true},
    {"cash never buys the earning-only vehicle", "cash", 5, 100000, false},
};

class GaragePurchaseTest : public GarageTest, public ::testing::WithParamInterface<PurchaseCase> {};

// Each case sets one balance relative to the vehicle's price, presses the matching button once,
// and follows either the purchase or the refusal. The other balance must come through unchanged in
// both outcomes.
TEST_P(GaragePurchaseTest, purchasesTakeThePriceOnceAndOnlyWhenTheBalanceCoversIt) {
  const PurchaseCase& c = GetParam();
  open();
  go_to(c.vehicle);
  const std::string key = "Car" + std::to_string(c.vehicle);
  const bool cash = std::string(c.handler) == "cash";
  const char* balance_key = cash ? "TotalCash" : "Earning";
  const char* other_key = cash ? "Earning" : "TotalCash";
  const std::int32_t price = selection().Price[static_cast<std::size_t>(c.vehicle)];
  // With a price of 3000, an offset of 0 gives 3000 and one of -1 gives 2999.
  const std::int32_t balance = (c.balance_less_price < -price ? 0 : price) + c.balance_less_price;
  // These values are set after the scene has opened and the vehicle is showing, so the handler has
  // to read the profile at the moment of the press.
  store.set_int(key, 0);
  store.set_int(balance_key, balance);
  // An arbitrary marker in the balance that this purchase must not touch; it is compared again at
  // the end.
  store.set_int(other_key, 123);
  // Forgets the setup's own writes and whatever was written while the scene opened, so that the
  // list holds only what the button writes.
  store.writes.clear();
  // BuyBtn pays from TotalCash and UnlockYes from Earning. The earning-only vehicle is refused by
  // the first even with 100000 more than its price.
  cash ? selection().BuyBtn() : selection().UnlockYes();
  if (c.bought) {
    EXPECT_EQ(store.get_int(key), 1);
    EXPECT_EQ(store.get_int(balance_key), balance - price);
    // The key first, then the balance, once each.
    EXPECT_EQ(store.writes,
              (std::vector<std::string>{key + "=1", std::string(balance_key) + "=" + std::to_string(balance - price)}));
    EXPECT_FALSE(shown(selection().buyBtn));
    EXPECT_TRUE(shown(selection().selectbtn));
    EXPECT_FALSE(shown(selection().WarningPanel));
    // The buttons have changed by the time the handler returns, but the price line is read only
    // after one more frame.
    frames(1);
    EXPECT_EQ(price_line(), "OWNED");
  } else {
    EXPECT_TRUE(store.writes.empty());
    EXPECT_TRUE(shown(selection().WarningPanel));
    // Only the cash purchase hides the browser behind the warning.
    EXPECT_EQ(shown(selection().MainSelectionPanel), !cash);
    // Closing the warning must bring the browser back, whether or not the refused purchase had
    // hidden it.
    selection().Buy_OK_Btn();
    EXPECT_FALSE(shown(selection().WarningPanel));
    EXPECT_TRUE(shown(selection().MainSelectionPanel));
  }
  EXPECT_EQ(store.get_int(other_key), 123);
}

INSTANTIATE_TEST_SUITE_P(Purchases, GaragePurchaseTest, ::testing::ValuesIn(kPurchases), CaseNamer{});

TEST_F(GarageTest, theBalanceAndPriceLinesReadAsThePlayerSeesThem) {
  store.set_int("TotalCash", 1500);
  open();
  EXPECT_EQ(selection().EarningText->text, "1500 xp");
  // Replaces the catalogue's price in the loaded scene before vehicle 1 is shown, so the expected
  // text does not depend on the shipped number.
  selection().Price[1] = 5000;
  selection().RightBtnFun();
  EXPECT_EQ(price_line(), "BUY: 5000 xp");
  // The same vehicle and price now read with "$" in place of "xp", while the buttons stay those of
  // a vehicle that is not owned.
  selection().InfoPanelOkButton();
  EXPECT_EQ(price_line(), "BUY: 5000 $");
  EXPECT_TRUE(shown(selection().buyBtn));
  EXPECT_FALSE(shown(selection().selectbtn));
}

TEST_F(GarageTest, navigationStopsAtBothEndsAndHidesTheButtonTowardsThem) {
  open();
  VehicleSelection& s = selection();
  // A press at the left end must leave the index at 0 and not wrap round to the last vehicle.
  s.LeftBtnFun();
  EXPECT_EQ(s.carindex, 0);
  EXPECT_FALSE(shown(s.LeftBtn));
  EXPECT_TRUE(shown(s.RightBtn));
  EXPECT_EQ(s.TempCar.get(), s.Cars[0].get());
  const int last = s.vehicle_count() - 1;
  // Presses once per remaining vehicle: with six vehicles last is 5, and five presses lead from 0
  // to 5. The name is compared at every stop.
  for (int i = 0; i < last; ++i) {
    s.RightBtnFun();
    EXPECT_EQ(s.NameText->text, s.Name[static_cast<std::size_t>(s.carindex)]);
  }
  EXPECT_EQ(s.carindex, last);
  EXPECT_FALSE(shown(s.RightBtn));
  EXPECT_TRUE(shown(s.LeftBtn));
  // One press too many, to show that the right end holds as well.
  s.RightBtnFun();
  EXPECT_EQ(s.carindex, last);
  EXPECT_FALSE(shown(s.RightBtn));
  // Exactly the shown vehicle and its stats are visible.
  for (int i = 0; i <= last; ++i) {
    EXPECT_EQ(shown(s.Cars[static_cast<std::size_t>(i)]), i == last);
    EXPECT_EQ(shown(s.Stats[static_cast<std::size_t>(i)]), i == last);
  }
}

TEST_F(GarageTest, statBarsCloseFivePercentOfTheRemainingDistanceEachFrameAtSixty) {
  open();
  VehicleSelection& s = selection();
  // Ten seconds at 5 percent a frame leave 0.95 to the power of 600 of the distance, which is far
  // below the tolerances used here, so the bars start from rest.
  frames(600);  // settled on vehicle 0
  s.RightBtnFun();
  const std::pair<Slider*, float> bars[] = {{s.Speed.get(), s.SpeedValue[1]},
                                            {s.Acceleration.get(), s.AccelerationValue[1]},
                                            {s.Handle.get(), s.HandleValue[1]},
                                            {s.Grip.get(), s.GripValue[1]}};
  // Taken after the press and before the next frame, so the following check measures exactly one
  // frame of movement.
  std::vector<float> before;
  for (const auto& [bar, target] : bars) {
    before.push_back(bar->value());
  }
  frames(1);
  for (std::size_t i = 0; i < 4; ++i) {
    const float target = bars[i].second;
    // A bar at 0.2 with a target of 0.6 must stand at 0.2 + 0.4 * 0.05 = 0.22 after one frame.
    EXPECT_NEAR(bars[i].first->value(), before[i] + (target - before[i]) * 0.05F, 1e-5F);
  }
  frames(600);
  for (const auto& [bar, target] : bars) {
    EXPECT_NEAR(bar->value(), target, 1e-4F);
  }
}

// A stored sound choice.
struct SoundCase {
  const char* name;
  // 0 means that sound is on and 1 that it is off.
  int sound;
};
TR_PRINT_CASE_BY_NAME(SoundCase)

class GarageSoundTest : public GarageTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(GarageSoundTest, soundFollowsTheStoredChoiceAtStart) {
  const int sound = GetParam().sound;
  store.set_int("GameSound", sound);
  // Starts the listener in the opposite state to the one expected: a stored 1 begins unpaused and
  // must end paused. The test therefore passes only if opening the garage sets the state.
  runtime.globals().audio_listener_paused = sound == 0;
  open();
  EXPECT_EQ(runtime.globals().audio_listener_paused, sound != 0);
}

INSTANTIATE_TEST_SUITE_P(Choices, GarageSoundTest,
                         ::testing::Values(SoundCase{"sound off", 1}, SoundCase{"sound on", 0}), CaseNamer{});

TEST_F(GarageTest, theTabsTintTheirButtonsAndSwapPanels) {
  open();
  Garage& g = *Garage::instance.get();
  // Reads the colour off the button's Image, which the button object must carry.
  const auto tint = [](const Ref<SceneObject>& o) { return o->get_component<Image>()->color; };
  for (int twice = 0; twice < 2; ++twice) {  // pressing the active tab again changes nothing
    g.StickersBtnFunct();
    EXPECT_EQ(tint(g.StickersBtn), Color::yellow());
    EXPECT_EQ(tint(g.PaintBtn), Color::white());
    EXPECT_FALSE(shown(g.PaintPanel));
    EXPECT_TRUE(shown(g.StickersPanel));
  }
  g.PaintBtnFunct();
  EXPECT_EQ(tint(g.PaintBtn), Color::yellow());
  EXPECT_EQ(tint(g.StickersBtn), Color::white());
  EXPECT_TRUE(shown(g.PaintPanel));
  EXPECT_FALSE(shown(g.StickersPanel));
}

// With the ads service running, as in the game.
class GarageExitTest : public GarageTest {
 protected:
  // Brings the ads service to the state the exit tests need: the first request is made, any ad
  // that came up is closed, and 1.5 seconds are allowed after each step. All of this happens
  // before the garage is opened.
  GarageExitTest() {
    ads = std::make_shared<HouseAds>();
    runtime.add_system(ads);
    // The manager lives among the survivors and not in a scene, so it is still there after open()
    // loads the garage.
    runtime.survivors().create_object("Ads").add_component<AdsManager>();
    frames(1);
    AdsManager::instance->ShowInterstitialAd();  // the first call asks for an ad
    for (int i = 0; i < 90; ++i) {
      frames(1);
    }
    ads->close_showing();
    frames(90);
  }
  // Shared with the runtime; the fixture keeps its own reference so that a test can see the
  // showing ad and close it as the player would.
  std::shared_ptr<HouseAds> ads;
};

TEST_F(GarageExitTest, selectStoresTheVehicleThenShowsTheAdAndLeavesForTheMissionList) {
  open();
  // Makes vehicle 3 an owned one before it is shown and selected.
  store.set_int("Car3", 1);
  go_to(3);
  ASSERT_TRUE(AdsManager::instance->interstitialReady);
  selection().SelectBtn();
  EXPECT_EQ(store.get_int("SelectedCar"), 3);
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::Interstitial);
  EXPECT_EQ(LoadingManager::instance->SceneName, "LevelSelection");
  // The loading wait is game time: it runs once the player has closed the ad.
  frames(6 * 60 + 30);
  // After 390 frames, or 6.5 seconds, the garage is still active because the ad is open. The same
  // number of frames after closing it is enough to arrive.
  EXPECT_EQ(runtime.active_scene()->name(), "Garage");
  ASSERT_TRUE(ads->close_showing());
  frames(6 * 60 + 30);
  EXPECT_EQ(runtime.active_scene()->name(), "LevelSelection");
}

// Which component's back button the player presses.
struct BackCase {
  const char* name;
  bool hub;
};
TR_PRINT_CASE_BY_NAME(BackCase)

class GarageBackTest : public GarageExitTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(GarageBackTest, backLeavesForTheMainMenuFromBothComponents) {
  const bool hub = GetParam().hub;
  open();
  hub ? Garage::instance->BackToMenu() : selection().BackToMain();
  EXPECT_EQ(LoadingManager::instance->SceneName, "MainMenu");
  // An interstitial may or may not be up at this point. If it is, it has to be closed, or the
  // loading wait would not run.
  if (ads->showing().kind != HouseAds::PanelKind::None) {
    ASSERT_TRUE(ads->close_showing());  // the player closes the interstitial
  }
  frames(6 * 60 + 30);
  EXPECT_EQ(runtime.active_scene()->name(), "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(Buttons, GarageBackTest,
                         ::testing::Values(BackCase{"VehicleSelection.BackToMain", false},
                                           BackCase{"Garage.BackToMenu", true}),
                         CaseNamer{});

struct LookCase {
  const char* name;
  const char* stored;
  const char* texture;  // "" when the look changes nothing
};
TR_PRINT_CASE_BY_NAME(LookCase)

const LookCase kLooks[] = {
    {"Black", "Black", "BodyBlack"},
    {"Green", "Green", "BodyGreen"},
    {"Orange", "Orange", "BodyOrange"},
    {"White", "White", "BodyWhite"},
    {"Yellow", "Yellow", "BodyYellow"},
    {"Sticker0", "Sticker0", "BodySticker0"},
    {"Sticker1", "Sticker1", "BodySticker1"},
    {"Sticker2", "Sticker2", "BodySticker2"},
    {"Sticker3", "Sticker3", "BodySticker3"},
    {"Sticker4", "Sticker4", "BodySticker4"},
    {"nothing stored", "", ""},
    {"lower case", "black", ""},
    {"a sticker past the last", "Sticker5", ""},
    {"a leading space", " Green", ""},
};

class GarageLookTest : public GarageTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(GarageLookTest, storedLooksApplyOnlyWhenTheirNameMatchesExactly) {
  const LookCase& c = GetParam();
  // The stored look is applied when the scene starts, so it has to be in the profile before
  // open().
  store.set_string("Color", c.stored);
  Material& body = *runtime.assets().find_as<Material>("TruckBody");
  // Gives the truck's material a known texture that none of the looks uses. A name that does not
  // match must leave exactly this one in place.
  body.set_main_texture(runtime.assets().find_as<Texture>("BodyPlain"));
  open();
  const std::string expected = *c.texture != '\0' ? c.texture : "BodyPlain";
  EXPECT_EQ(body.main_texture()->name(), expected);
}

INSTANTIATE_TEST_SUITE_P(Looks, GarageLookTest, ::testing::ValuesIn(kLooks), CaseNamer{});

TEST_F(GarageTest, theLastChoiceOfColourOrStickerWins) {
  open();
  ColorChanger& looks = *ColorChanger::instance.get();
  Material& body = *looks.BodyMat;
  // Colours and stickers share the single "Color" key, so the sticker replaces the orange in the
  // profile as well as on the truck, and the black then replaces the sticker.
  looks.ApplyOrange();
  looks.SelectTheSticker("Sticker2");
  EXPECT_EQ(store.get_string("Color"), "Sticker2");
  EXPECT_EQ(looks.SelectedSticker, "Sticker2");
  EXPECT_EQ(body.main_texture()->name(), "BodySticker2");
  looks.ApplyBlack();
  EXPECT_EQ(store.get_string("Color"), "Black");
  EXPECT_EQ(body.main_texture()->name(), "BodyBlack");
  // A sticker name that is none of the five is stored and changes nothing.
  looks.SelectTheSticker("Sticker9");
  EXPECT_EQ(store.get_string("Color"), "Sticker9");
  EXPECT_EQ(body.main_texture()->name(), "BodyBlack");
}

}  // namespace
}  // namespace tr::test
