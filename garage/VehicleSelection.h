#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace tr {

// The garage's vehicle browser: one vehicle on show at a time with its name, its price
// or "OWNED", four stat bars easing towards its values and the cash balance. The
// player steps through the list, buys with `TotalCash` (or unlocks with `Earning`) and
// selects an owned vehicle, which is stored as `SelectedCar` before the screen leaves
// for the mission list.
//
// Vehicle i is owned exactly when the key "Car" + i holds 1; vehicle 0 is written
// owned on every visit. A purchase writes the ownership key first and then the
// balance less the price, once. Every visit starts at vehicle 0 (`carindex` is not
// stored).
//
// The per-vehicle arrays (Cars, Stats, Price, Name and the four ...Value lists) are
// parallel. An entry missing from one of them is logged at set-up and read as empty
// or 0, never past the end; `carindex` is kept within the vehicle list.
class VehicleSelection final : public ComponentOf<VehicleSelection> {
 public:
  static void describe(Describe<VehicleSelection>& d);
  static Instance<VehicleSelection> instance;

  Ref<AudioSource> BtnClick;
  Ref<SceneObject> UnlockSuccessfullInfo;
  Ref<SceneObject> MainSelectionPanel;
  Ref<SceneObject> WarningPanel;
  std::vector<Ref<SceneObject>> Cars;
  std::vector<Ref<SceneObject>> Stats;
  std::vector<std::int32_t> Price;
  std::vector<std::string> Name;
  Ref<Slider> Speed;
  Ref<Slider> Acceleration;
  Ref<Slider> Handle;
  Ref<Slider> Grip;
  std::vector<float> SpeedValue;
  std::vector<float> AccelerationValue;
  std::vector<float> HandleValue;
  std::vector<float> GripValue;
  Ref<Text> PriceText;
  Ref<Text> NameText;
  Ref<SceneObject> TuneButton;
  Ref<Text> EarningText;
  Ref<SceneObject> LeftBtn;
  Ref<SceneObject> RightBtn;
  std::int32_t carindex = 0;
  Ref<SceneObject> selectbtn;
  Ref<SceneObject> buyBtn;
  Ref<SceneObject> TempCar;
  // 1 for a vehicle that only the rewarded-video balance buys: the cash purchase
  // refuses it with the warning panel, as for too little cash.
  std::vector<std::int32_t> EarningOnly;

  Ref<SceneObject> SpawnPoint;
  std::int32_t tempacceleration = 0;
  std::int32_t temphandle = 0;
  bool IsInsufficient = false;
  bool IsUnlock = false;
  Ref<SceneObject> CarSelectionPanel;
  Ref<SceneObject> LevelSelectionPanel;
  Ref<SceneObject> RateUsPanel;

  void on_enabled() override;
  void on_start() override;
  void on_frame() override;

  void LeftBtnFun();
  void RightBtnFun();
  void BuyBtn();
  void UnlockYes();
  void Buy_OK_Btn();
  void InsufficeintCashOkButton();
  void InfoPanelOkButton();
  void SelectBtn();
  void BackToMain();
  void FreeCashVideo();
  void PlayBtnSound();

  [[nodiscard]] std::int32_t vehicle_count() const { return static_cast<std::int32_t>(Cars.size()); }
  // The ownership key of vehicle `index`: "Car" followed by the index in decimal.
  [[nodiscard]] static std::string ownership_key(std::int32_t index);

 private:
  [[nodiscard]] bool owned(std::int32_t index) const;
  [[nodiscard]] std::int32_t price(std::int32_t index) const;
  [[nodiscard]] SceneObject* car(std::int32_t index) const;
  [[nodiscard]] SceneObject* stats(std::int32_t index) const;
  void show_vehicle(std::int32_t index);
  void ownership_refresh();
  void buy_with(const char* balance_key);
  void play_click() const;
  void leave_for(const char* scene) const;
  void check_lists() const;
};

}  // namespace tr
