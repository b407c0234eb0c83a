/*
 * Carries a native ad from request to screen in two stages. Enabling the component hides the panel
 * and sends a request; the load callback merely stores the ad and raises nativeReady, and on_frame
 * later fills the widgets and clears the flag. The static functions native_unit, request and show
 * hold no state of their own, so the loading screen's component uses them with its own widgets.
 */
#include "services/NativeAd.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/Texture.h"
#include "services/AdsManager.h"

namespace tr {

Instance<NativeAd> NativeAd::instance;

void NativeAd::describe(Describe<NativeAd>& d) {
  d.name("NativeAd");
  d.field("adNativePanel", &NativeAd::adNativePanel);
  d.field("adIcon", &NativeAd::adIcon);
  d.field("adChoices", &NativeAd::adChoices);
  d.field("adHeadline", &NativeAd::adHeadline);
  d.field("adCallToAction", &NativeAd::adCallToAction);
  d.field("adAdvertiser", &NativeAd::adAdvertiser);
  d.field("nativeReady", &NativeAd::nativeReady);
}

// Test mode picks the sample unit; otherwise the manager's MobileNativeID is used, whichever
// platform the game runs on.
std::string NativeAd::native_unit() {
  AdsManager* manager = AdsManager::instance.get();
  if (manager == nullptr) {
    return {};
  }
  return manager->TestAds ? std::string(kSampleNativeUnit) : manager->MobileNativeID;
}

void NativeAd::request(const std::string& unit, HouseAds::NativeCallback loaded) {
  HouseAds* ads = Runtime::has_current() ? Runtime::current().system<HouseAds>() : nullptr;
  if (ads == nullptr) {
    report_error("NativeAd", "the runtime has no ads service; no native ad is requested");
    return;
  }
  (void)ads->mobile().request_native(unit, std::move(loaded));
}

// Each widget is optional: a null one is skipped when filling and registered as a null object. The
// panel is activated last, so it appears with its new content already in place.
void NativeAd::show(HouseAds::NativeAd& ad, SceneObject* panel, RawImage* icon, RawImage* choices, Text* headline,
                    Text* call_to_action, Text* advertiser) {
  AssetLibrary& assets = Runtime::current().assets();
  if (icon != nullptr) {
    icon->texture = assets.find_as<Texture>(ad.icon_texture());
  }
  if (choices != nullptr) {
    choices->texture = assets.find_as<Texture>(ad.adchoices_texture());
  }
  if (headline != nullptr) {
    headline->text = ad.headline();
  }
  if (advertiser != nullptr) {
    advertiser->text = ad.advertiser();
  }
  if (call_to_action != nullptr) {
    call_to_action->text = ad.call_to_action();
  }
  auto object_of = [](Component* c) { return c != nullptr ? &c->object() : nullptr; };
  ad.register_object(HouseAds::NativeAsset::Icon, object_of(icon));
  ad.register_object(HouseAds::NativeAsset::AdChoices, object_of(choices));
  ad.register_object(HouseAds::NativeAsset::Headline, object_of(headline));
  ad.register_object(HouseAds::NativeAsset::CallToAction, object_of(call_to_action));
  ad.register_object(HouseAds::NativeAsset::Advertiser, object_of(advertiser));
  if (panel != nullptr) {
    panel->set_active(true);
  }
}

void NativeAd::on_enabled() {
  instance = this;
  if (adNativePanel) {
    adNativePanel->set_active(false);
  }
  // Without an ads manager there is no unit to ask for, so no request is made and the panel stays
  // hidden.
  if (AdsManager::instance) {
    RequestNativeAd();
  }
}

void NativeAd::RequestNativeAd() {
  // The answer may arrive after this component is gone, so the callback holds a Ref and checks it
  // instead of capturing `this`.
  Ref<NativeAd> self(this);
  request(native_unit(), [self](const std::shared_ptr<HouseAds::NativeAd>& ad) {
    if (NativeAd* alive = self.get()) {
      alive->HandleOnUnifiedNativeAdLoaded(ad);
    }
  });
}

void NativeAd::HandleOnUnifiedNativeAdLoaded(const std::shared_ptr<HouseAds::NativeAd>& ad) {
  AdNative = ad;
  nativeReady = true;
}

void NativeAd::on_frame() {
  if (!nativeReady || AdNative == nullptr) {
    return;
  }
  // Cleared before showing, so one loaded ad fills the widgets once and not on every frame.
  // AdNative is kept, which keeps the ad object alive while it is on screen.
  nativeReady = false;
  show(*AdNative, adNativePanel.get(), adIcon.get(), adChoices.get(), adHeadline.get(), adCallToAction.get(),
       adAdvertiser.get());
}

}  // namespace tr
