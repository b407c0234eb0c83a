/*
 * Runs AdsManager against the HouseAds service inside a test runtime and checks which ad units it
 * requests, when its readiness flags change, and what a reward does to the store and the toast. A
 * typical test calls make() to create the manager and run its first frame, calls Show methods,
 * then steps frames so that the load delay passes and notifications arrive. Readiness is read from
 * the manager, while the ad on screen is read from the service. Log history is shared by the whole
 * process, so a test that asserts on log lines clears it first.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "platform/ads/HouseAds.h"
#include "platform/core/Log.h"
#include "platform/ui/Toast.h"
#include "services/AdsDemoPanel.h"
#include "services/AdsManager.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

constexpr int kLoadFrames = 61;  // the service's default one-second load delay, plus a frame

// A runtime with the ads and toast services and a manager made the way the game makes
// it: a survivor object created before any scene, started on the first frame.
struct AdsWorld : TestRuntime {
  // One shared default rather than a temporary per world: GCC 12 at -O3 warns that
  // the temporary's strings "may be used uninitialized" when it is destroyed.
  AdsWorld() : AdsWorld(default_settings()) {}

  // Both services go into the runtime here, ahead of make(), so the manager finds them on its
  // first frame. The local shared pointers end with this constructor; the raw pointers kept in ads
  // and toast rely on the runtime holding the services.
  explicit AdsWorld(const HouseAds::Settings& settings) {
    auto service = std::make_shared<HouseAds>(settings);
    ads = service.get();
    runtime.add_system(service);
    auto toasts = std::make_shared<Toast>(runtime.time());
    toast = toasts.get();
    runtime.add_system(toasts);
    // The manager takes these values when it is created, so they must be in place before make().
    // Keys left out, such as Test_AppId, show up in the tests as the manager's own defaults.
    runtime.build_settings().ads = {{"VideoAdGameID", "4455667"},
                                    {"MobileAppID", "house/live-app"},
                                    {"MobileInterstitialID", "house/live-unit-1"},
                                    {"MobileRewardedID", "house/live-unit-2"},
                                    {"MobileBannerID", "house/live-unit-3"},
                                    {"TestModeVideoGameID", "7654321"}};
  }

  static const HouseAds::Settings& default_settings() {
    static const HouseAds::Settings settings;
    return settings;
  }

  // Sets the mode before adding the component, because the manager copies the build settings on
  // creation and a later change would not reach it. The single frame then runs its start, which
  // sets up the ads service but requests no mobile ad.
  void make(bool test_ads) {
    runtime.build_settings().test_ads = test_ads;
    SceneObject& holder = runtime.survivors().create_object("AdsManager");
    manager = &holder.add_component<AdsManager>();
    frames(1);
  }

  // Gives an empty string when no toast is up, so tests can compare text without a null check. Use
  // toast->current() where the absence of a message is itself the point.
  [[nodiscard]] std::string toast_text() const {
    const ToastMessage* m = toast->current();
    return m != nullptr ? m->text : std::string();
  }

  HouseAds* ads = nullptr;
  Toast* toast = nullptr;
  // Null until make() has run, so each test of this fixture calls make() before using it.
  AdsManager* manager = nullptr;
};

// GoogleTest constructs the fixture anew for each test, so every test starts with its own runtime,
// store and services. The manager is left to the test, since the ads mode has to be chosen before
// it exists.
class AdsManagerTest : public ::testing::Test, public AdsWorld {};

TEST_F(AdsManagerTest, takesItsIdentifiersFromTheBuildSettingsWhenCreated) {
  make(false);
  EXPECT_FALSE(manager->TestAds);
  EXPECT_EQ(manager->MobileAppID, "house/live-app");
  EXPECT_EQ(manager->MobileBannerID, "house/live-unit-3");
  EXPECT_EQ(manager->VideoAdGameID, "4455667");
  // Names the build does not list keep their defaults.
  EXPECT_EQ(manager->videoRewardedKey, "rewardedVideo");
  // The fixture does not list Test_AppId, so this is a default too. TestModeVideoGameID is listed,
  // and it is read even though this manager is in live mode.
  EXPECT_EQ(manager->Test_AppId, "house/app");
  EXPECT_EQ(manager->test_mode_video_game_id(), "7654321");
}

// The build's ads mode and the identifiers both faces start with in it.
struct AdsMode {
  // May contain spaces, which GoogleTest does not accept in a test name; CaseNamer turns it into
  // one that it does.
  const char* name;
  bool test_ads;
  const char* app_id;
  const char* game_id;
};
TR_PRINT_CASE_BY_NAME(AdsMode)

// Builds its own runtime, without the fixture's build settings.
class AdsManagerStartTest : public ::testing::TestWithParam<AdsMode> {};

// Both cases get the same four identifiers and differ only in test_ads, so the result shows which
// pair the manager picked. With test_ads true it must start the faces with "house/app" and
// "7654321", otherwise with "house/live-app" and "4455667".
TEST_P(AdsManagerStartTest, startRegistersSurvivesAndInitialisesBothFacesForItsMode) {
  const AdsMode& c = GetParam();
  TestRuntime t;
  auto service = std::make_shared<HouseAds>();
  t.runtime.add_system(service);
  t.runtime.build_settings().test_ads = c.test_ads;
  t.runtime.build_settings().ads = {{"VideoAdGameID", "4455667"},
                                    {"MobileAppID", "house/live-app"},
                                    {"Test_AppId", "house/app"},
                                    {"TestModeVideoGameID", "7654321"}};
  SceneObject& holder = t.runtime.survivors().create_object("AdsManager");
  AdsManager& m = holder.add_component<AdsManager>();
  EXPECT_EQ(AdsManager::instance.get(), &m);  // reachable before its first frame
  t.frames(1);
  EXPECT_TRUE(holder.survivor());
  EXPECT_EQ(t.runtime.globals().screen_sleep_timeout, -1);
  EXPECT_EQ(service->mobile().app_id(), c.app_id);
  EXPECT_EQ(service->video().game_id(), c.game_id);
  EXPECT_EQ(service->video().test_mode(), c.test_ads);
  // No ad is requested at start.
  EXPECT_TRUE(service->banners().empty());
  EXPECT_FALSE(m.interstitialReady);
  EXPECT_FALSE(m.rewardedVideoReady);
  // A scene change keeps the manager.
  t.runtime.register_scene("Next", SceneRecipe{{}, nullptr});
  ASSERT_TRUE(t.runtime.load_scene("Next"));
  t.frames(2);
  EXPECT_EQ(AdsManager::instance.get(), &m);
}

INSTANTIATE_TEST_SUITE_P(Modes, AdsManagerStartTest,
                         ::testing::Values(AdsMode{"test mode", true, "house/app", "7654321"},
                                           AdsMode{"live mode", false, "house/live-app", "4455667"}),
                         CaseNamer{});

// Whether the build asks for test ads.
struct TestAds {
  const char* name;
  bool on;
};
TR_PRINT_CASE_BY_NAME(TestAds)

class AdsManagerUnitTest : public AdsManagerTest, public ::testing::WithParamInterface<TestAds> {};

// The first round of calls only requests the ads. After the load delay the banner is there to
// inspect, while the interstitial and the rewarded ad each need a second call before showing() can
// report their unit.
TEST_P(AdsManagerUnitTest, everyRequestUsesTheSampleUnitInTestModeAndTheSettingOtherwise) {
  const bool test_ads = GetParam().on;
  make(test_ads);
  AdsManager& m = *manager;
  m.ShowBannerAd();
  m.ShowInterstitialAd();
  m.ShowMobileRewardedVideo();
  frames(kLoadFrames);
  ASSERT_EQ(ads->banners().size(), 1U);
  EXPECT_EQ(ads->banners()[0].unit, test_ads ? AdsManager::kTestBannerUnit : m.MobileBannerID);
  m.ShowInterstitialAd();
  EXPECT_EQ(ads->showing().unit, test_ads ? AdsManager::kTestInterstitialUnit : m.MobileInterstitialID);
  // The service reports one showing panel, so the interstitial has to go before the rewarded ad is
  // shown. The frame lets the manager receive the close notification.
  ads->close_showing();
  frames(1);
  m.ShowMobileRewardedVideo();
  EXPECT_EQ(ads->showing().unit, test_ads ? AdsManager::kTestRewardedUnit : m.MobileRewardedID);
}

INSTANTIATE_TEST_SUITE_P(Modes, AdsManagerUnitTest,
                         ::testing::Values(TestAds{"test mode", true}, TestAds{"live mode", false}), CaseNamer{});

// Follows one interstitial through request, load, show and close. The ready flag stays false until
// the load is notified, and it falls again on closing.
TEST_F(AdsManagerTest, interstitialIsRequestedFirstShownOnceLoadedAndRequestedAgainWhenClosed) {
  make(true);
  manager->ShowInterstitialAd();
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::None);
  EXPECT_FALSE(manager->interstitialReady);
  frames(kLoadFrames);
  EXPECT_TRUE(manager->interstitialReady);

  manager->ShowInterstitialAd();
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::Interstitial);
  const HouseAds::AdId shown = ads->showing().id;
  // Cleared so that the "already showing" line below can only come from the second call.
  Log::global().clear_history();
  // Between shown and closed a second call asks for the same ad again.
  manager->ShowInterstitialAd();
  EXPECT_TRUE(Log::global().contains("interstitial #" + std::to_string(shown) + ": already showing"));
  EXPECT_EQ(ads->showing().id, shown);

  ASSERT_TRUE(ads->close_showing());
  frames(1);
  EXPECT_FALSE(manager->interstitialReady);
  // Closing requests a replacement at once: the manager already holds a new id here, though the
  // flag has to wait for another load delay.
  EXPECT_NE(manager->interstitial, shown);
  frames(kLoadFrames);
  EXPECT_TRUE(manager->interstitialReady);
}

// A fill rate of 0.0 makes the load fail and leaves the flag false. Restoring it to 1.0 does not
// revive the failed request: the next show call makes a new one, which is why nothing is showing
// right after it and a second wait is needed.
TEST_F(AdsManagerTest, aFailedLoadLeavesTheAdUnreadyUntilTheNextShowRequestsAgain) {
  make(true);
  ads->set_fill_rate(0.0);
  manager->ShowInterstitialAd();
  frames(kLoadFrames);
  EXPECT_FALSE(manager->interstitialReady);
  ads->set_fill_rate(1.0);
  manager->ShowInterstitialAd();
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::None);
  frames(kLoadFrames);
  EXPECT_TRUE(manager->interstitialReady);
}

// After 61 frames the first ad has finished its one-second load, but the manager now holds the
// second, which needs three. A handler that ignored which ad the notification names would set the
// flag here and make the manager try to show an ad that is not loaded.
TEST_F(AdsManagerTest, aLateNotificationOfAReplacedAdDoesNotMarkTheNewOneReady) {
  make(true);
  manager->ShowInterstitialAd();  // loads after 1 s
  ads->set_load_delay(3.0);
  manager->ShowInterstitialAd();  // replaces it, loads after 3 s
  frames(kLoadFrames);
  EXPECT_FALSE(manager->interstitialReady);
  manager->ShowInterstitialAd();  // nothing to show yet: requests again
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::None);
  // The third request also takes three seconds and starts only now, so the wait is 3 * 60 + 1 =
  // 181 frames, the same sum as kLoadFrames for a longer delay.
  frames(3 * 60 + 1);
  EXPECT_TRUE(manager->interstitialReady);
  manager->ShowInterstitialAd();
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::Interstitial);
}

// The banner position set on the manager and where the banner shows.
struct BannerPlace {
  const char* name;
  AdsManager::BannerPosition setting;
  HouseAds::BannerPosition shown;
};
TR_PRINT_CASE_BY_NAME(BannerPlace)

class AdsManagerBannerTest : public AdsManagerTest, public ::testing::WithParamInterface<BannerPlace> {};

// The manager and the service each have their own BannerPosition type, so a case states both sides
// of the conversion. The setting is changed before the banner is requested.
TEST_P(AdsManagerBannerTest, bannerGoesWhereTheSettingSays) {
  const BannerPlace& c = GetParam();
  make(true);
  manager->bannerposition = c.setting;
  manager->ShowBannerAd();
  frames(kLoadFrames);
  EXPECT_TRUE(manager->isBannerShowing);
  EXPECT_TRUE(ads->banner_visible());
  EXPECT_EQ(ads->banner_position(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, AdsManagerBannerTest,
    ::testing::Values(BannerPlace{"top", AdsManager::BannerPosition::Top, HouseAds::BannerPosition::Top},
                      BannerPlace{"bottom", AdsManager::BannerPosition::Bottom, HouseAds::BannerPosition::Bottom}),
    CaseNamer{});

// isBannerShowing turns true only after a load, so it does not stop the second call from creating
// another view. bannerView then names the newer view, yet the older one stays in the service's
// list and must be removed along with it.
TEST_F(AdsManagerTest, twoBannerCallsBeforeTheFirstLoadsMakeTwoViewsAndDestroyRemovesBoth) {
  make(true);
  manager->ShowBannerAd();
  manager->ShowBannerAd();
  EXPECT_EQ(ads->banners().size(), 2U);
  frames(kLoadFrames);
  EXPECT_TRUE(manager->isBannerShowing);
  ASSERT_EQ(ads->banners().size(), 2U);
  EXPECT_FALSE(ads->banners()[0].visible);  // the replaced view never shows
  EXPECT_TRUE(ads->banners()[1].visible);
  EXPECT_EQ(ads->banners()[1].id, manager->bannerView);

  manager->ShowBannerAd();  // one is showing: nothing new
  EXPECT_EQ(ads->banners().size(), 2U);

  manager->DestroyBannerAd();
  frames(1);
  EXPECT_FALSE(manager->isBannerShowing);
  EXPECT_TRUE(ads->banners().empty());
  manager->DestroyBannerAd();  // nothing left: does nothing
  EXPECT_FALSE(manager->isBannerShowing);
}

TEST_F(AdsManagerTest, destroyBeforeAnyBannerDoesNothing) {
  make(true);
  // The flag would be false with or without a destroy request, so the missing log line is what
  // shows that none was made.
  Log::global().clear_history();
  manager->DestroyBannerAd();
  EXPECT_FALSE(Log::global().contains("destroy banner"));
  EXPECT_FALSE(manager->isBannerShowing);
}

// The reward an ad reports, the earnings before and after and the line logged.
struct Reported {
  const char* name;
  double reported;
  std::int32_t earning_before;
  std::int32_t earning_after;
  const char* logged;
};
TR_PRINT_CASE_BY_NAME(Reported)

// Builds its own world, with the ads service reporting the case's reward.
class AdsManagerRewardTest : public ::testing::TestWithParam<Reported> {};

// The amount the ad reports reaches the log, but the credit is a fixed 100: a report of 2.5 with
// earnings of 7 gives 107. The first call requests the ad and shows the "not available" toast, the
// second shows the ad, and finishing it pays out.
TEST_P(AdsManagerRewardTest, rewardedAdCreditsExactlyOneHundredWhateverTheAdReports) {
  const Reported& c = GetParam();
  HouseAds::Settings reporting;
  reporting.reward = {c.reported, "gems"};
  AdsWorld fresh(reporting);
  fresh.store.set_int("Earning", c.earning_before);
  // A second balance that must still be 5 at the end, which shows that the credit goes to
  // "Earning" alone.
  fresh.store.set_int("TotalCash", 5);
  fresh.make(true);
  AdsManager& m = *fresh.manager;

  m.ShowMobileRewardedVideo();  // nothing loaded yet
  EXPECT_EQ(fresh.toast_text(), "Video Ad Not Available");
  EXPECT_EQ(fresh.toast->current()->position, ToastPosition::Bottom);
  EXPECT_EQ(fresh.toast->current()->seconds, 2);
  fresh.frames(kLoadFrames);
  ASSERT_TRUE(m.rewardedVideoReady);

  m.ShowMobileRewardedVideo();
  ASSERT_EQ(fresh.ads->showing().kind, HouseAds::PanelKind::Rewarded);
  Log::global().clear_history();
  // Completes the ad and closes it in one step; the following frame delivers the reward and the
  // close to the manager.
  ASSERT_TRUE(fresh.ads->finish_showing_reward());
  fresh.frames(1);
  EXPECT_EQ(fresh.store.get_int("Earning"), c.earning_after);
  EXPECT_EQ(fresh.store.get_int("TotalCash"), 5);
  EXPECT_TRUE(Log::global().contains(std::string("HandleRewardedAdRewarded event received for ") + c.logged));
  EXPECT_EQ(fresh.toast_text(), "100 Coins Added");
  EXPECT_EQ(fresh.toast->current()->position, ToastPosition::Bottom);
  EXPECT_EQ(fresh.toast->current()->seconds, 3);
  // Closed after the reward: the next one is requested at once.
  EXPECT_FALSE(m.rewardedVideoReady);
  fresh.frames(kLoadFrames);
  EXPECT_TRUE(m.rewardedVideoReady);
}

// The first three cases add exactly 100. In the last, the maximum minus 5 plus 100 would overflow
// a 32-bit integer, so the earnings must stop at the maximum.
INSTANTIATE_TEST_SUITE_P(Rewards, AdsManagerRewardTest,
                         ::testing::Values(Reported{"ten", 10.0, 0, 100, "10 gems"},
                                           Reported{"none", 0.0, 40, 140, "0 gems"},
                                           Reported{"a fraction", 2.5, 7, 107, "2.5 gems"},
                                           Reported{"a thousand near the largest earning", 1000.0,
                                                    std::numeric_limits<std::int32_t>::max() - 5,
                                                    std::numeric_limits<std::int32_t>::max(), "1000 gems"}),
                         CaseNamer{});

// The first call requests the ad and the second shows it; closing it without finishing must leave
// the earnings at 0. The first call's own toast may still be up, so the check is only that the
// coin message is absent.
TEST_F(AdsManagerTest, closingARewardedAdEarlyGrantsNothing) {
  make(true);
  manager->ShowMobileRewardedVideo();
  frames(kLoadFrames);
  manager->ShowMobileRewardedVideo();
  ASSERT_TRUE(ads->close_showing());
  frames(1);
  EXPECT_EQ(store.get_int("Earning"), 0);
  EXPECT_NE(toast_text(), "100 Coins Added");
}

TEST_F(AdsManagerTest, videoFaceShowsWhenReadyElseInitialisesAgain) {
  make(true);
  // Initialised at start: the placements load one second later.
  Log::global().clear_history();
  manager->ShowVideoAd();
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::None);
  EXPECT_TRUE(Log::global().contains("video ads initialise with game 7654321 in test mode"));
  EXPECT_EQ(toast->current(), nullptr);  // the plain video shows no message

  // Starts from an empty toast so that the message below can only come from the rewarded call.
  toast->clear();
  manager->ShowVideoRewardedAd();
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::None);
  EXPECT_EQ(toast_text(), "Video Ad Not Available");

  frames(kLoadFrames);
  manager->ShowVideoAd();
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::Video);
  EXPECT_EQ(ads->showing().unit, "video");
  ASSERT_TRUE(ads->finish_showing_reward());
  frames(1);

  manager->ShowVideoRewardedAd();
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::Video);
  // Both video placements use the same panel kind, so the unit is what tells the rewarded video
  // from the plain one.
  EXPECT_EQ(ads->showing().unit, manager->videoRewardedKey);
  ASSERT_TRUE(ads->finish_showing_reward());
  frames(1);
  EXPECT_EQ(store.get_int("Earning"), 0);  // a finished video grants nothing
}

// Uses a second runtime that has no ads service, leaving the fixture's own world idle.
TEST_F(AdsManagerTest, withoutTheAdsServiceEveryOperationIsLoggedAndHarmless) {
  TestRuntime t;
  Log::global().clear_history();
  SceneObject& holder = t.runtime.survivors().create_object("AdsManager");
  AdsManager& m = holder.add_component<AdsManager>();
  t.frames(1);
  m.ShowInterstitialAd();
  m.ShowBannerAd();
  m.ShowMobileRewardedVideo();
  m.ShowVideoAd();
  m.ShowVideoRewardedAd();
  m.DestroyBannerAd();
  // Runs past the load delay so that a late change to the flags would still be caught.
  t.frames(kLoadFrames);
  EXPECT_TRUE(Log::global().contains("AdsManager: the runtime has no ads service"));
  EXPECT_FALSE(m.interstitialReady);
  EXPECT_FALSE(m.isBannerShowing);
}

// The panel is given no pointer to the manager, so its buttons have to find the one made by
// make(). As with direct calls, the first interstitial and rewarded presses only request, and the
// presses after the wait show.
TEST_F(AdsManagerTest, demoPanelButtonsReachTheirOperations) {
  make(true);
  SceneObject& panel_object = runtime.active_scene()->create_object("AdsDemo");
  SceneObject& native = runtime.active_scene()->create_object("NativeAd");
  auto& panel = panel_object.add_component<AdsDemoPanel>();
  panel.NativeAdObject = &native;

  panel.PlayBannerAd();
  panel.PlayInterstitialAd();
  panel.PlayRewardedVideoAd();
  EXPECT_EQ(toast_text(), "Video Ad Not Available");
  frames(kLoadFrames);
  EXPECT_TRUE(manager->isBannerShowing);
  panel.PlayInterstitialAd();
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::Interstitial);
  ads->close_showing();
  panel.PlayRewardedVideoAd();
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::Rewarded);
  ads->close_showing();
  panel.PlayVideoAd();
  EXPECT_EQ(ads->showing().kind, HouseAds::PanelKind::Video);
  ads->finish_showing_reward();
  frames(1);
  panel.PlayVideoRewardedAd();
  EXPECT_EQ(ads->showing().unit, "rewardedVideo");
  panel.RemoveBannerAd();
  EXPECT_FALSE(manager->isBannerShowing);

  // The object starts active, so the first press hides it and the second brings it back. With no
  // object set, a press must log a message instead of using the null pointer.
  panel.PlayNativeAd();
  EXPECT_FALSE(native.active_self());
  panel.PlayNativeAd();
  EXPECT_TRUE(native.active_self());
  panel.NativeAdObject = nullptr;
  Log::global().clear_history();
  panel.PlayNativeAd();
  EXPECT_TRUE(Log::global().contains("NativeAdObject is not set"));
}

}  // namespace
}  // namespace tr::test
