#pragma once

#include <memory>

#include "platform/ads/HouseAds.h"
#include "platform/core/Reflection.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace tr {

// The loading screen's native ad: as NativeAd, except that a loaded ad waits until
// `adNative_Parent` is active in the hierarchy before it is shown.
class NativeAd_LoadingScreen final : public ComponentOf<NativeAd_LoadingScreen> {
 public:
  static void describe(Describe<NativeAd_LoadingScreen>& d);

  Ref<SceneObject> adNative_Parent;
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

 private:
  void RequestNativeAd();
};

}  // namespace tr
