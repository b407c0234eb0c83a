/*
 * Checks two native ad components, NativeAd and NativeAd_LoadingScreen, through one set of typed
 * tests and a separate test for each. A shared world builds the ads service, an optional manager
 * and an inactive holder with its panel and widgets. Enabling the holder starts the request, and
 * stepping frames brings the loaded notification, which sets nativeReady. The following frame
 * shows the panel and clears the flag, so the tests look at the state on both sides of that frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ads/HouseAds.h"
#include "services/AdsManager.h"
#include "services/NativeAd.h"
#include "services/NativeAd_LoadingScreen.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

// The ads service (ads load one second after their request), the ads manager as the
// game makes it, and a native ad panel: a holder with the component, its panel and the
// five widgets below.
template <class Component>
struct NativeWorld : TestRuntime {
  // The two flags choose the variant: without the manager nothing is requested, and test_ads
  // decides whether the loaded ad carries the sample unit or the "house/native" unit configured
  // here.
  explicit NativeWorld(bool with_manager = true, bool test_ads = true) {
    auto service = std::make_shared<HouseAds>();
    // The local shared_ptr ends with this constructor, so the raw pointer is good only as long as
    // the runtime holds its own share.
    ads = service.get();
    runtime.add_system(service);
    runtime.build_settings().test_ads = test_ads;
    runtime.build_settings().ads = {{"MobileNativeID", "house/native"}};
    if (with_manager) {
      runtime.survivors().create_object("AdsManager").add_component<AdsManager>();
    }
    parent = &runtime.survivors().create_object("Parent");
    holder = &runtime.survivors().create_object("Holder");
    holder->set_parent(parent);
    // The holder is made inactive before the component is added, so the component is not enabled
    // until a test activates the holder, when all its widget fields are set.
    holder->set_active(false);
    panel = &runtime.survivors().create_object("Panel");
    panel->set_parent(holder);
    auto widget = [&](const char* name) -> SceneObject& {
      SceneObject& o = runtime.survivors().create_object(name);
      o.set_parent(panel);
      return o;
    };
    ad = &holder->add_component<Component>();
    ad->adNativePanel = panel;
    // The lambda's type depends on Component, so the template keyword is needed here; without it
    // the compiler would read the "<" as a comparison.
    ad->adIcon = &widget("Icon").template add_component<RawImage>();
    ad->adChoices = &widget("Choices").template add_component<RawImage>();
    ad->adHeadline = &widget("Headline").template add_component<Text>();
    ad->adCallToAction = &widget("Action").template add_component<Text>();
    ad->adAdvertiser = &widget("Advertiser").template add_component<Text>();
    // A component type without this field drops the assignment at compile time, which lets one
    // world serve both types.
    if constexpr (requires { ad->adNative_Parent; }) {
      ad->adNative_Parent = parent;
    }
    frames(1);  // the manager starts
  }

  // Frames until the loaded notification has set nativeReady (bounded).
  bool until_loaded() {
    // The loop ends right after the frame that sets nativeReady. One more step would show the
    // panel and clear the flag, and the callers check the panel in between. If no ad comes, 120
    // frames pass and the result is false.
    for (int i = 0; i < 120 && !ad->nativeReady; ++i) {
      frames(1);
    }
    return ad->nativeReady;
  }

  HouseAds* ads = nullptr;
  SceneObject* parent = nullptr;
  SceneObject* holder = nullptr;
  SceneObject* panel = nullptr;
  Component* ad = nullptr;
};

template <class T>
class NativeAdTest : public ::testing::Test {};
using NativeAdTypes = ::testing::Types<NativeAd, NativeAd_LoadingScreen>;
TYPED_TEST_SUITE(NativeAdTest, NativeAdTypes);

TYPED_TEST(NativeAdTest, thePanelShowsOnTheFirstFrameAfterTheLoadedNotificationFilledAndRegistered) {
  NativeWorld<TypeParam> w;
  // The panel is switched on first, so finding it inactive after the holder is enabled proves that
  // enabling hid it.
  w.panel->set_active(true);
  w.holder->set_active(true);
  EXPECT_FALSE(w.panel->active_self());  // hidden on enable
  ASSERT_TRUE(w.until_loaded());
  EXPECT_FALSE(w.panel->active_self());  // not in the frame of the notification
  w.frames(1);
  EXPECT_TRUE(w.panel->active_self());
  EXPECT_FALSE(w.ad->nativeReady);
  // This copy of the shared_ptr keeps the first ad alive while the second enable replaces
  // AdNative, so loaded.id() can still be read in the last comparison.
  const std::shared_ptr<HouseAds::NativeAd> kept = w.ad->AdNative;
  const HouseAds::NativeAd& loaded = *kept;
  // The world runs in test mode by default, so the sample unit is expected although the build
  // settings name another one.
  EXPECT_EQ(loaded.unit(), "sample/native");
  EXPECT_EQ(w.ad->adHeadline->text, loaded.headline());
  EXPECT_EQ(w.ad->adAdvertiser->text, loaded.advertiser());
  EXPECT_EQ(w.ad->adCallToAction->text, loaded.call_to_action());
  EXPECT_FALSE(loaded.headline().empty());
  EXPECT_EQ(loaded.registered_object(HouseAds::NativeAsset::Icon), &w.ad->adIcon->object());
  EXPECT_EQ(loaded.registered_object(HouseAds::NativeAsset::AdChoices), &w.ad->adChoices->object());
  EXPECT_EQ(loaded.registered_object(HouseAds::NativeAsset::Headline), &w.ad->adHeadline->object());
  EXPECT_EQ(loaded.registered_object(HouseAds::NativeAsset::CallToAction), &w.ad->adCallToAction->object());
  EXPECT_EQ(loaded.registered_object(HouseAds::NativeAsset::Advertiser), &w.ad->adAdvertiser->object());
  // Every enable starts over: hidden, and a new request.
  w.holder->set_active(false);
  w.holder->set_active(true);
  EXPECT_FALSE(w.panel->active_self());
  ASSERT_TRUE(w.until_loaded());
  EXPECT_NE(w.ad->AdNative->id(), loaded.id());
}

TYPED_TEST(NativeAdTest, outsideTestModeTheManagersUnitIsAskedFor) {
  NativeWorld<TypeParam> w(true, false);
  w.holder->set_active(true);
  ASSERT_TRUE(w.until_loaded());
  EXPECT_EQ(w.ad->AdNative->unit(), "house/native");
}

TYPED_TEST(NativeAdTest, withoutAnAdsManagerNothingIsRequestedAndThePanelStaysHidden) {
  NativeWorld<TypeParam> w(false);
  w.holder->set_active(true);
  // False here means that the whole frame limit passed without nativeReady being set.
  EXPECT_FALSE(w.until_loaded());
  EXPECT_FALSE(w.panel->active_self());
}

TEST(NativeAdLoadingScreenTest, aLoadedAdWaitsWhileTheParentIsInactive) {
  NativeWorld<NativeAd_LoadingScreen> w;
  w.holder->set_active(true);
  ASSERT_TRUE(w.until_loaded());
  // The holder stays enabled under a parent made inactive through another route: the
  // parent flag the component reads is a different object here.
  SceneObject& gate = w.runtime.survivors().create_object("Gate");
  gate.set_active(false);
  w.ad->adNative_Parent = &gate;
  // The flag must last through all five frames: the closed gate delays the ad and does not use it
  // up, so a single frame after opening is enough to show it.
  w.frames(5);
  EXPECT_FALSE(w.panel->active_self());
  EXPECT_TRUE(w.ad->nativeReady);
  gate.set_active(true);
  w.frames(1);
  EXPECT_TRUE(w.panel->active_self());
}

TEST(NativeAdInstanceTest, theMostRecentlyEnabledPanelIsTheInstance) {
  NativeWorld<NativeAd> w;
  // No frame is stepped after this, so the instance has to be set by the enabling itself.
  w.holder->set_active(true);
  EXPECT_EQ(NativeAd::instance.get(), w.ad);
}

}  // namespace
}  // namespace tr::test
