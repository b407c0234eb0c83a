#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// The ads test panel: one button per kind of ad, each calling the ads manager, and one
// that switches the native ad panel on and off (the panel asks for an ad each time it
// becomes active).
class AdsDemoPanel final : public ComponentOf<AdsDemoPanel> {
 public:
  static void describe(Describe<AdsDemoPanel>& d);

  Ref<SceneObject> NativeAdObject;

  void PlayBannerAd();
  void RemoveBannerAd();
  void PlayInterstitialAd();
  void PlayRewardedVideoAd();
  void PlayVideoAd();
  void PlayVideoRewardedAd();
  void PlayNativeAd();
};

}  // namespace tr
