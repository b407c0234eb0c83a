/*
 * Runs the vehicle browser on top of a key-value store that holds ownership, balances and the
 * final choice. `on_enabled` puts the first vehicle on show, the arrow handlers move `carindex`
 * through `show_vehicle`, and `ownership_refresh` then sets the price text and buttons to match.
 * Both purchase handlers check their own balance before handing over to `buy_with`. `on_frame`
 * re-reads the cash and ownership and eases the stat bars, so changes in the store reach the
 * screen without an event. Leaving goes through `leave_for`, which asks for an ad and then loads
 * the scene.
 */
#include "garage/VehicleSelection.h"

#include <algorithm>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "services/AdsManager.h"
#include "shell/LoadingManager.h"

namespace tr {

Instance<VehicleSelection> VehicleSelection::instance;

namespace {

// Null is accepted because scene references may be unset and `car` and `stats` return null for a
// missing entry.
void show(SceneObject* object, bool visible) {
  if (object != nullptr) {
    object->set_active(visible);
  }
}

void show(const Ref<SceneObject>& object, bool visible) { show(object.get(), visible); }

void write(const Ref<Text>& text, const std::string& value) {
  if (Text* t = text.get()) {
    t->text = value;
  }
}

// Gives a copy of the entry, or a default value outside the list: 0, an empty string or an empty
// reference. With 5 entries, both -1 and 5 give the default. This lets lists of unequal length be
// read without checks at each call.
template <class T>
T entry(const std::vector<T>& list, std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)] : T{};
}

}  // namespace

void VehicleSelection::describe(Describe<VehicleSelection>& d) {
  d.name("VehicleSelection");
  d.field("BtnClick", &VehicleSelection::BtnClick);
  d.field("UnlockSuccessfullInfo", &VehicleSelection::UnlockSuccessfullInfo);
  d.field("MainSelectionPanel", &VehicleSelection::MainSelectionPanel);
  d.field("WarningPanel", &VehicleSelection::WarningPanel);
  d.field("Cars", &VehicleSelection::Cars);
  d.field("Stats", &VehicleSelection::Stats);
  d.field("Price", &VehicleSelection::Price);
  d.field("Name", &VehicleSelection::Name);
  d.field("Speed", &VehicleSelection::Speed);
  d.field("Acceleration", &VehicleSelection::Acceleration);
  d.field("Handle", &VehicleSelection::Handle);
  d.field("Grip", &VehicleSelection::Grip);
  d.field("SpeedValue", &VehicleSelection::SpeedValue);
  d.field("AccelerationValue", &VehicleSelection::AccelerationValue);
  d.field("HandleValue", &VehicleSelection::HandleValue);
  d.field("GripValue", &VehicleSelection::GripValue);
  d.field("PriceText", &VehicleSelection::PriceText);
  d.field("NameText", &VehicleSelection::NameText);
  d.field("TuneButton", &VehicleSelection::TuneButton);
  d.field("EarningText", &VehicleSelection::EarningText);
  d.field("LeftBtn", &VehicleSelection::LeftBtn);
  d.field("RightBtn", &VehicleSelection::RightBtn);
  d.field("carindex", &VehicleSelection::carindex);
  d.field("selectbtn", &VehicleSelection::selectbtn);
  d.field("buyBtn", &VehicleSelection::buyBtn);
  d.field("TempCar", &VehicleSelection::TempCar);
  d.field("EarningOnly", &VehicleSelection::EarningOnly);
  d.field("SpawnPoint", &VehicleSelection::SpawnPoint);
  d.field("tempacceleration", &VehicleSelection::tempacceleration);
  d.field("temphandle", &VehicleSelection::temphandle);
  d.field("IsInsufficient", &VehicleSelection::IsInsufficient);
  d.field("IsUnlock", &VehicleSelection::IsUnlock);
  d.field("CarSelectionPanel", &VehicleSelection::CarSelectionPanel);
  d.field("LevelSelectionPanel", &VehicleSelection::LevelSelectionPanel);
  d.field("RateUsPanel", &VehicleSelection::RateUsPanel);
  d.handler("LeftBtnFun", &VehicleSelection::LeftBtnFun);
  d.handler("RightBtnFun", &VehicleSelection::RightBtnFun);
  d.handler("BuyBtn", &VehicleSelection::BuyBtn);
  d.handler("UnlockYes", &VehicleSelection::UnlockYes);
  d.handler("Buy_OK_Btn", &VehicleSelection::Buy_OK_Btn);
  d.handler("InsufficeintCashOkButton", &VehicleSelection::InsufficeintCashOkButton);
  d.handler("InfoPanelOkButton", &VehicleSelection::InfoPanelOkButton);
  d.handler("SelectBtn", &VehicleSelection::SelectBtn);
  d.handler("BackToMain", &VehicleSelection::BackToMain);
  d.handler("FreeCashVideo", &VehicleSelection::FreeCashVideo);
  d.handler("PlayBtnSound", &VehicleSelection::PlayBtnSound);
}

std::string VehicleSelection::ownership_key(std::int32_t index) { return "Car" + std::to_string(index); }

// Exactly 1 counts as owned; any other stored number does not.
bool VehicleSelection::owned(std::int32_t index) const {
  return Runtime::current().store().get_int(ownership_key(index)) == 1;
}

std::int32_t VehicleSelection::price(std::int32_t index) const { return entry(Price, index); }

SceneObject* VehicleSelection::car(std::int32_t index) const { return entry(Cars, index).get(); }

SceneObject* VehicleSelection::stats(std::int32_t index) const { return entry(Stats, index).get(); }

// `Cars` sets the expected length, since `vehicle_count` is taken from it. A mismatch is only
// reported, because `entry` covers the gaps. `EarningOnly` isn't compared: an absent mark reads as
// 0, an ordinary vehicle.
void VehicleSelection::check_lists() const {
  const std::size_t count = Cars.size();
  const struct {
    const char* name;
    std::size_t size;
  } lists[] = {{"Stats", Stats.size()},
               {"Price", Price.size()},
               {"Name", Name.size()},
               {"SpeedValue", SpeedValue.size()},
               {"AccelerationValue", AccelerationValue.size()},
               {"HandleValue", HandleValue.size()},
               {"GripValue", GripValue.size()}};
  for (const auto& list : lists) {
    if (list.size != count) {
      report_error("VehicleSelection", list.name, " has ", list.size, " entries for ", count,
                   " vehicles; missing ones read as empty");
    }
  }
}

void VehicleSelection::on_enabled() {
  instance = this;
  Runtime& runtime = Runtime::current();
  KeyValueStore& store = runtime.store();
  check_lists();
  // The lower bound of 1 lets index 0 pass when there are no vehicles at all; the lookups below
  // then give empty values and nothing is shown.
  if (carindex < 0 || carindex >= std::max(vehicle_count(), 1)) {
    report_error("VehicleSelection", "carindex ", carindex, " is not a vehicle; showing vehicle 0");
    carindex = 0;
  }
  runtime.set_time_scale(1.0);
  show(LeftBtn, false);
  store.set_int(ownership_key(0), 1);
  write(EarningText, std::to_string(store.get_int("TotalCash")));
  write(PriceText, "OWNED");
  write(NameText, entry(Name, carindex));
  // `TempCar` remembers the object on show, so that `show_vehicle` can hide it on the next step.
  TempCar = car(carindex);
  show(stats(carindex), true);
  show(TempCar, true);
}

void VehicleSelection::on_start() {
  Runtime& runtime = Runtime::current();
  runtime.globals().audio_listener_paused = runtime.store().get_int("GameSound") != 0;
}

// Handles only the owned case, so a purchase shows by the next frame at the latest. The price and
// buy button of an unowned vehicle are left to `ownership_refresh`.
void VehicleSelection::on_frame() {
  Runtime& runtime = Runtime::current();
  write(EarningText, std::to_string(runtime.store().get_int("TotalCash")) + " xp");
  if (owned(carindex)) {
    write(PriceText, "OWNED");
    show(buyBtn, false);
    show(selectbtn, true);
  }
  // The share of the remaining distance covered this frame. At 60 frames a second it is about
  // 0.05, so a bar at 0 with target 80 goes to 4, then 7.8. A long frame of 0.5 s would give 1.5;
  // the clamp makes the bar land on the target instead of passing it.
  const float t = std::clamp(static_cast<float>(runtime.time().delta) * 3.0F, 0.0F, 1.0F);
  const std::pair<Slider*, const std::vector<float>*> bars[] = {{Speed.get(), &SpeedValue},
                                                                {Acceleration.get(), &AccelerationValue},
                                                                {Handle.get(), &HandleValue},
                                                                {Grip.get(), &GripValue}};
  for (const auto& [bar, values] : bars) {
    if (bar != nullptr) {
      const float target = entry(*values, carindex);
      bar->set_value(bar->value() + (target - bar->value()) * t);
    }
  }
}

// The old display and stats line must be hidden before `carindex` and `TempCar` change, or they
// could no longer be found and would stay visible. Arrows, price and buttons are left to the
// caller.
void VehicleSelection::show_vehicle(std::int32_t index) {
  show(TempCar, false);
  show(stats(carindex), false);
  carindex = index;
  TempCar = car(carindex);
  show(stats(carindex), true);
  show(TempCar, true);
  write(NameText, entry(Name, carindex));
}

void VehicleSelection::ownership_refresh() {
  if (owned(carindex)) {
    write(PriceText, "OWNED");
    show(buyBtn, false);
    show(TuneButton, true);
    show(selectbtn, true);
  } else {
    show(buyBtn, true);
    show(TuneButton, false);
    show(selectbtn, false);
    write(PriceText, "BUY: " + std::to_string(price(carindex)) + " xp");
  }
}

// The end of the list is tested after the move, so the arrow disappears on arrival: from vehicle 1
// the step shows vehicle 0 and hides the left arrow at once. A press at vehicle 0 moves nothing.
void VehicleSelection::LeftBtnFun() {
  play_click();
  if (carindex > 0) {
    show_vehicle(carindex - 1);
    show(RightBtn, true);
  }
  if (carindex <= 0) {
    show(LeftBtn, false);
    show(RightBtn, true);
  }
  ownership_refresh();
}

// Mirror of `LeftBtnFun`. With 3 vehicles, a press at index 1 shows index 2, and since 2 + 1
// reaches the count the right arrow is hidden.
void VehicleSelection::RightBtnFun() {
  play_click();
  if (carindex + 1 < vehicle_count()) {
    show_vehicle(carindex + 1);
    show(LeftBtn, true);
  }
  if (carindex + 1 >= vehicle_count()) {
    show(RightBtn, false);
    show(LeftBtn, true);
  }
  ownership_refresh();
}

// Doesn't check the balance itself, so callers must first make sure it covers the price. A balance
// of 500 and a price of 300 leave 200 under the same key.
void VehicleSelection::buy_with(const char* balance_key) {
  KeyValueStore& store = Runtime::current().store();
  const std::int32_t balance = store.get_int(balance_key);
  const std::int32_t cost = price(carindex);
  // The key first: a run cut short between the two writes leaves the vehicle owned
  // and the balance untouched, never the money gone without the vehicle.
  store.set_int(ownership_key(carindex), 1);
  store.set_int(balance_key, balance - cost);
  write(EarningText, std::to_string(balance - cost) + " xp");
  show(buyBtn, false);
  show(selectbtn, true);
}

void VehicleSelection::BuyBtn() {
  play_click();
  IsUnlock = false;
  const bool earning_only = entry(EarningOnly, carindex) == 1;
  // The earning-only mark refuses the purchase whatever the balance. Otherwise a balance equal to
  // the price is enough.
  if (earning_only || Runtime::current().store().get_int("TotalCash") < price(carindex)) {
    IsInsufficient = true;
    show(WarningPanel, true);
    show(MainSelectionPanel, false);
    return;
  }
  buy_with("TotalCash");
}

// Pays from the separate `Earning` balance and doesn't look at the earning-only mark, so marked
// vehicles can be bought this way.
void VehicleSelection::UnlockYes() {
  IsUnlock = false;
  if (Runtime::current().store().get_int("Earning") < price(carindex)) {
    IsInsufficient = true;
    show(WarningPanel, true);
    return;
  }
  buy_with("Earning");
}

// Undoes the panel swap made by a refused `BuyBtn`.
void VehicleSelection::Buy_OK_Btn() {
  show(WarningPanel, false);
  show(MainSelectionPanel, true);
}

void VehicleSelection::InsufficeintCashOkButton() { Buy_OK_Btn(); }

void VehicleSelection::InfoPanelOkButton() {
  show(UnlockSuccessfullInfo, false);
  show(MainSelectionPanel, true);
  if (owned(carindex)) {
    write(PriceText, "OWNED");
    show(buyBtn, false);
    show(selectbtn, true);
  } else {
    show(buyBtn, true);
    show(selectbtn, false);
    write(PriceText, "BUY: " + std::to_string(price(carindex)) + " $");
  }
}

void VehicleSelection::SelectBtn() {
  play_click();
  // Stored before leaving, so the next scene can already read it. The number is a position in
  // `Cars`, which matches the catalogue position `PaintShopBuilder` looks up when
  // `ShowroomBuilder` filled the lists.
  Runtime::current().store().set_int("SelectedCar", carindex);
  leave_for("LevelSelection");
}

void VehicleSelection::BackToMain() {
  play_click();
  leave_for("MainMenu");
}

// Credits nothing itself; if the stored cash changes, `on_frame` displays the new amount. Without
// an ads manager only the click is heard.
void VehicleSelection::FreeCashVideo() {
  play_click();
  if (AdsManager::instance) {
    AdsManager::instance->ShowVideoRewardedAd();
  }
}

void VehicleSelection::PlayBtnSound() { play_click(); }

void VehicleSelection::play_click() const {
  if (AudioSource* click = BtnClick.get()) {
    click->play();
  }
}

void VehicleSelection::leave_for(const char* scene) const {
  // The ad is only asked for: the scene change never waits for it.
  if (AdsManager::instance) {
    AdsManager::instance->ShowInterstitialAd();
  }
  // Without a loading manager the player stays on this screen, though the ad has already been
  // requested.
  if (!LoadingManager::instance) {
    report_error("VehicleSelection", "no loading manager in this scene; cannot open ", scene);
    return;
  }
  LoadingManager::instance->LoadScene(scene);
}

}  // namespace tr
