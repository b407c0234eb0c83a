#pragma once

#include <memory>

#include "platform/ads/HouseAds.h"
#include "platform/core/Reflection.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace tr {

// A native ad in the game's own widgets. Each time its object is enabled it hides the
// ad panel and asks the ads service for one native ad (the unit from the ads
// manager); on the first frame after the ad has loaded it fills the icon, the AdChoices
// logo, the headline, the advertiser and the call to action, registers those widgets
// with the ad and shows the panel.
class NativeAd final : public ComponentOf<NativeAd> {
 public:
  static void describe(Describe<NativeAd>& d);
  static Instance<NativeAd> instance;
  static constexpr const char* kSampleNativeUnit = "sample/native";

  Ref<SceneObject> adNativePanel;
  Ref<RawImage> adIcon;
  Ref<RawImage> adChoices;
  Ref<Text> adHeadline;
  Ref<Text> adCallToAction;
  Ref<Text> adAdvertiser;
  std::shared_ptr<HouseAds::NativeAd> AdNative;
  bool nativeReady = false;

  void on_enabled() override;
  void on_frame() override;

  void HandleOnUnifiedNativeAdLoaded(const std::shared_ptr<HouseAds::NativeAd>& ad);

  // What both native ad components do. The unit of the ads manager's mode, or empty
  // when there is no ads manager.
  [[nodiscard]] static std::string native_unit();
  // Asks the ads service for a native ad for `unit`, delivered to `loaded`.
  static void request(const std::string& unit, HouseAds::NativeCallback loaded);
  // Steps 3 to 6 of showing a loaded ad: widgets filled, registered, panel shown.
  static void show(HouseAds::NativeAd& ad, SceneObject* panel, RawImage* icon, RawImage* choices, Text* headline,
                   Text* call_to_action, Text* advertiser);

 private:
  void RequestNativeAd();
};

}  // namespace tr
