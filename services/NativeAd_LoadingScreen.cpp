/*
 * Follows the same path as NativeAd, borrowing its unit choice, request and display code, but
 * keeps its own widgets, ad and ready flag, so the two components can each hold a different ad.
 * The load callback stores the ad, and on_frame shows it once the parent object is active too.
 */
#include "services/NativeAd_LoadingScreen.h"

#include "services/AdsManager.h"
#include "services/NativeAd.h"

namespace tr {

void NativeAd_LoadingScreen::describe(Describe<NativeAd_LoadingScreen>& d) {
  d.name("NativeAd_LoadingScreen");
  d.field("adNative_Parent", &NativeAd_LoadingScreen::adNative_Parent);
  d.field("adNativePanel", &NativeAd_LoadingScreen::adNativePanel);
  d.field("adIcon", &NativeAd_LoadingScreen::adIcon);
  d.field("adChoices", &NativeAd_LoadingScreen::adChoices);
  d.field("adHeadline", &NativeAd_LoadingScreen::adHeadline);
  d.field("adCallToAction", &NativeAd_LoadingScreen::adCallToAction);
  d.field("adAdvertiser", &NativeAd_LoadingScreen::adAdvertiser);
  d.field("nativeReady", &NativeAd_LoadingScreen::nativeReady);
}

void NativeAd_LoadingScreen::on_enabled() {
  if (adNativePanel) {
    adNativePanel->set_active(false);
  }
  if (AdsManager::instance) {
    RequestNativeAd();
  }
}

void NativeAd_LoadingScreen::RequestNativeAd() {
  // Lets the callback find out whether the component still exists when the ad arrives.
  Ref<NativeAd_LoadingScreen> self(this);
  NativeAd::request(NativeAd::native_unit(), [self](const std::shared_ptr<HouseAds::NativeAd>& ad) {
    if (NativeAd_LoadingScreen* alive = self.get()) {
      alive->HandleOnUnifiedNativeAdLoaded(ad);
    }
  });
}

void NativeAd_LoadingScreen::HandleOnUnifiedNativeAdLoaded(const std::shared_ptr<HouseAds::NativeAd>& ad) {
  AdNative = ad;
  nativeReady = true;
}

void NativeAd_LoadingScreen::on_frame() {
  // Returning here leaves nativeReady set, so an ad that loads early is held and shown on the
  // first frame that finds the parent active. With no parent assigned, the ad is not shown.
  if (!adNative_Parent || !adNative_Parent->active_in_hierarchy()) {
    return;
  }
  if (!nativeReady || AdNative == nullptr) {
    return;
  }
  nativeReady = false;
  NativeAd::show(*AdNative, adNativePanel.get(), adIcon.get(), adChoices.get(), adHeadline.get(), adCallToAction.get(),
                 adAdvertiser.get());
}

}  // namespace tr
