/*
 * Forwards button presses to the ads manager, which is looked up afresh on each press, so a press
 * without one only reports an error. The native ad button bypasses the manager and toggles a scene
 * object instead.
 */
#include "services/AdsDemoPanel.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "services/AdsManager.h"

namespace tr {

namespace {

// The manager lives for the whole run, but a panel placed in a test scene without it
// logs instead of failing.
AdsManager* manager() {
  AdsManager* m = AdsManager::instance.get();
  if (m == nullptr) {
    report_error("AdsDemoPanel", "there is no ads manager");
  }
  return m;
}

}  // namespace

void AdsDemoPanel::describe(Describe<AdsDemoPanel>& d) {
  d.name("AdsDemoPanel");
  d.field("NativeAdObject", &AdsDemoPanel::NativeAdObject);
  d.handler("PlayBannerAd", &AdsDemoPanel::PlayBannerAd);
  d.handler("RemoveBannerAd", &AdsDemoPanel::RemoveBannerAd);
  d.handler("PlayInterstitialAd", &AdsDemoPanel::PlayInterstitialAd);
  d.handler("PlayRewardedVideoAd", &AdsDemoPanel::PlayRewardedVideoAd);
  d.handler("PlayVideoAd", &AdsDemoPanel::PlayVideoAd);
  d.handler("PlayVideoRewardedAd", &AdsDemoPanel::PlayVideoRewardedAd);
  d.handler("PlayNativeAd", &AdsDemoPanel::PlayNativeAd);
}

void AdsDemoPanel::PlayBannerAd() {
  if (AdsManager* m = manager()) {
    m->ShowBannerAd();
  }
}

void AdsDemoPanel::RemoveBannerAd() {
  if (AdsManager* m = manager()) {
    m->DestroyBannerAd();
  }
}

// With no interstitial ready, a press only requests one; another press after it has loaded shows
// it.
void AdsDemoPanel::PlayInterstitialAd() {
  if (AdsManager* m = manager()) {
    m->ShowInterstitialAd();
  }
}

// Goes to the manager's mobile service, while PlayVideoRewardedAd uses the separate video service;
// each has its own ready state.
void AdsDemoPanel::PlayRewardedVideoAd() {
  if (AdsManager* m = manager()) {
    m->ShowMobileRewardedVideo();
  }
}

void AdsDemoPanel::PlayVideoAd() {
  if (AdsManager* m = manager()) {
    m->ShowVideoAd();
  }
}

void AdsDemoPanel::PlayVideoRewardedAd() {
  if (AdsManager* m = manager()) {
    m->ShowVideoRewardedAd();
  }
}

void AdsDemoPanel::PlayNativeAd() {
  if (!NativeAdObject) {
    report_error("AdsDemoPanel", "NativeAdObject is not set");
    return;
  }
  // The state flips on each press, so an object that starts inactive is switched on by the first
  // press and off by the second.
  NativeAdObject->set_active(!NativeAdObject->active_self());
}

}  // namespace tr
