#include "services/AdsManager.h"

#include <array>
#include <charconv>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Toast.h"

namespace tr {

Instance<AdsManager> AdsManager::instance;

namespace {

constexpr const char* kNotAvailable = "Video Ad Not Available";
constexpr const char* kCoinsAdded = "100 Coins Added";

// Account values of the build; the build settings replace them when they name one.
constexpr const char* kDefaultAppId = "ca-app-pub-0000000000000000~0000000000";
constexpr const char* kDefaultTestModeVideoGameId = "1234567";

// The shortest decimal form that reads back as the same number ("10", "2.5").
std::string shortest(double value) {
  std::array<char, 32> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return ec == std::errc() ? std::string(buffer.data(), end) : std::to_string(value);
}

}  // namespace

void AdsManager::describe(Describe<AdsManager>& d) {
  d.name("AdsManager");
  d.field("TestAds", &AdsManager::TestAds);
  d.field("bannerposition", &AdsManager::bannerposition);
  d.field("Test_AppId", &AdsManager::Test_AppId);
  d.field("VideoAdGameID", &AdsManager::VideoAdGameID);
  d.field("MobileAppID", &AdsManager::MobileAppID);
  d.field("MobileInterstitialID", &AdsManager::MobileInterstitialID);
  d.field("MobileRewardedID", &AdsManager::MobileRewardedID);
  d.field("MobileBannerID", &AdsManager::MobileBannerID);
  d.field("MobileNativeID", &AdsManager::MobileNativeID);
  d.field("VideoAdGameID_iOS", &AdsManager::VideoAdGameID_iOS);
  d.field("MobileAppID_iOS", &AdsManager::MobileAppID_iOS);
  d.field("MobileInterstitialID_iOS", &AdsManager::MobileInterstitialID_iOS);
  d.field("MobileRewardedID_iOS", &AdsManager::MobileRewardedID_iOS);
  d.field("MobileBannerID_iOS", &AdsManager::MobileBannerID_iOS);
  d.field("MobileNativeID_iOS", &AdsManager::MobileNativeID_iOS);
  d.field("videoRewardedKey", &AdsManager::videoRewardedKey);
  // The three ad handles are the service's ids, live state rather than scene data:
  // they are not reflected. The ready flags are, for the harness.
  d.field("interstitialReady", &AdsManager::interstitialReady);
  d.field("rewardedVideoReady", &AdsManager::rewardedVideoReady);
  d.field("isBannerShowing", &AdsManager::isBannerShowing);
  d.handler("ShowInterstitialAd", &AdsManager::ShowInterstitialAd);
  d.handler("ShowVideoAd", &AdsManager::ShowVideoAd);
  d.handler("ShowVideoRewardedAd", &AdsManager::ShowVideoRewardedAd);
  d.handler("ShowMobileRewardedVideo", &AdsManager::ShowMobileRewardedVideo);
  d.handler("ShowBannerAd", &AdsManager::ShowBannerAd);
  d.handler("DestroyBannerAd", &AdsManager::DestroyBannerAd);
}

AdsManager::AdsManager() : Test_AppId(kDefaultAppId), test_mode_video_game_id_(kDefaultTestModeVideoGameId) {
  if (!Runtime::has_current()) {
    return;
  }
  // The identifiers are account values of the build; a field whose name the build
  // settings do not list keeps its default.
  const BuildSettings& build = Runtime::current().build_settings();
  TestAds = build.test_ads;
  // Every reflected string field is an identifier (the build settings name them alike).
  for (const FieldInfo& field : type_of<AdsManager>().fields()) {
    if (field.kind != FieldKind::String || field.is_array) {
      continue;
    }
    if (std::string value = build.ad_id(field.name); !value.empty()) {
      (void)field.set(*this, Value(std::move(value)));
    }
  }
  if (std::string value = build.ad_id("TestModeVideoGameID"); !value.empty()) {
    test_mode_video_game_id_ = std::move(value);
  }
}

HouseAds* AdsManager::ads() {
  HouseAds* service = Runtime::has_current() ? Runtime::current().system<HouseAds>() : nullptr;
  if (service == nullptr) {
    report_error("AdsManager", "the runtime has no ads service; nothing is shown or requested");
  }
  return service;
}

std::string AdsManager::test_mode_video_game_id() const { return test_mode_video_game_id_; }

std::string AdsManager::unit_for(const char* test_unit, const std::string& unit) const {
  return TestAds ? std::string(test_unit) : unit;
}

void AdsManager::on_creation() {
  // Callers may reach the manager in the very frame it is made, before it starts.
  instance = this;
}

void AdsManager::on_start() {
  instance = this;
  object().mark_survivor();
  Runtime::current().globals().screen_sleep_timeout = -1;
  HouseAds* service = ads();
  if (service == nullptr) {
    return;
  }
  service->mobile().initialize([] {});
  if (TestAds) {
    service->mobile().initialize(Test_AppId);
    VideoAdGameID = test_mode_video_game_id_;
    service->video().initialize(VideoAdGameID, true);
  } else {
    service->mobile().initialize(MobileAppID);
    service->video().initialize(VideoAdGameID, false);
  }
}

// ---------------------------------------------------------------------------------
// Banner.

void AdsManager::ShowBannerAd() {
  if (!isBannerShowing) {
    RequestBanner();
  }
}

void AdsManager::RequestBanner() {
  HouseAds* service = ads();
  if (service == nullptr) {
    return;
  }
  if (bannerView != 0) {
    // A newer request takes the earlier view's place without destroying it; it is
    // remembered so that DestroyBannerAd can still remove it.
    earlier_banners_.push_back(bannerView);
  }
  const auto position =
      bannerposition == BannerPosition::Top ? HouseAds::BannerPosition::Top : HouseAds::BannerPosition::Bottom;
  Ref<AdsManager> self(this);
  bannerView =
      service->mobile().request_banner(unit_for(kTestBannerUnit, MobileBannerID), position, [self](HouseAds::AdId id) {
        if (AdsManager* m = self.get()) {
          m->HandleBannerOnAdLoaded(id);
        }
      });
}

void AdsManager::HandleBannerOnAdLoaded(HouseAds::AdId sender) {
  if (sender != bannerView) {
    // An earlier view that a newer request replaced: the newer one is shown when it
    // loads, so this one stays hidden.
    return;
  }
  HouseAds* service = ads();
  if (service != nullptr && service->mobile().show_banner(bannerView)) {
    isBannerShowing = true;
  }
}

void AdsManager::DestroyBannerAd() {
  if (bannerView == 0) {
    return;
  }
  if (HouseAds* service = ads()) {
    service->mobile().destroy_banner(bannerView);
    for (const HouseAds::AdId earlier : earlier_banners_) {
      service->mobile().destroy_banner(earlier);
    }
  }
  earlier_banners_.clear();
  bannerView = 0;
  isBannerShowing = false;
}

// ---------------------------------------------------------------------------------
// Interstitial.

void AdsManager::ShowInterstitialAd() {
  if (interstitialReady) {
    if (HouseAds* service = ads()) {
      service->mobile().show_interstitial(interstitial);
    }
    return;
  }
  RequestInterstitial();
}

void AdsManager::RequestInterstitial() {
  interstitialReady = false;
  HouseAds* service = ads();
  if (service == nullptr) {
    return;
  }
  Ref<AdsManager> self(this);
  HouseAds::InterstitialListener listener;
  listener.closed = [self](HouseAds::AdId id) {
    if (AdsManager* m = self.get()) {
      m->HandleInterstitialOnAdClosed(id);
    }
  };
  listener.loaded = [self](HouseAds::AdId id) {
    if (AdsManager* m = self.get()) {
      m->HandleInterstitialOnAdLoaded(id);
    }
  };
  interstitial = service->mobile().request_interstitial(unit_for(kTestInterstitialUnit, MobileInterstitialID),
                                                        std::move(listener));
}

void AdsManager::HandleInterstitialOnAdLoaded(HouseAds::AdId sender) {
  // Only the ad requested last can be shown: a late notification of one it replaced
  // must not mark the pending one ready.
  if (sender == interstitial) {
    interstitialReady = true;
  }
}

void AdsManager::HandleInterstitialOnAdClosed(HouseAds::AdId sender) {
  if (sender == interstitial) {
    RequestInterstitial();
  }
}

// ---------------------------------------------------------------------------------
// Rewarded ad of the mobile face.

void AdsManager::ShowMobileRewardedVideo() {
  if (rewardedVideoReady) {
    if (HouseAds* service = ads()) {
      service->mobile().show_rewarded(rewardedAd);
    }
    return;
  }
  RequestRewardedVideo();
  show_toast(kNotAvailable, ToastPosition::Bottom, 2);
}

void AdsManager::RequestRewardedVideo() {
  rewardedVideoReady = false;
  HouseAds* service = ads();
  if (service == nullptr) {
    return;
  }
  Ref<AdsManager> self(this);
  HouseAds::RewardedListener listener;
  listener.loaded = [self](HouseAds::AdId id) {
    if (AdsManager* m = self.get()) {
      m->HandleRewardBasedVideoLoaded(id);
    }
  };
  listener.closed = [self](HouseAds::AdId id) {
    if (AdsManager* m = self.get()) {
      m->HandleRewardBasedVideoOnAdClosed(id);
    }
  };
  listener.earned = [self](HouseAds::AdId id, const HouseAds::Reward& reward) {
    if (AdsManager* m = self.get()) {
      m->HandleUserEarnedReward(id, reward);
    }
  };
  rewardedAd = service->mobile().request_rewarded(unit_for(kTestRewardedUnit, MobileRewardedID), std::move(listener));
}

void AdsManager::HandleRewardBasedVideoLoaded(HouseAds::AdId sender) {
  if (sender == rewardedAd) {
    rewardedVideoReady = true;
  }
}

void AdsManager::HandleRewardBasedVideoOnAdClosed(HouseAds::AdId sender) {
  if (sender == rewardedAd) {
    RequestRewardedVideo();
  }
}

void AdsManager::HandleUserEarnedReward(HouseAds::AdId /*sender*/, const HouseAds::Reward& reward) {
  log_info("HandleRewardedAdRewarded event received for " + shortest(reward.amount) + " " + reward.type);
  // The credit is fixed: what the ad reports is only logged.
  Runtime::current().store().add_int("Earning", kRewardCredit);
  show_toast(kCoinsAdded, ToastPosition::Bottom, 3);
}

// ---------------------------------------------------------------------------------
// Video face.

void AdsManager::ShowVideoAd() {
  HouseAds* service = ads();
  if (service == nullptr) {
    return;
  }
  if (service->video().is_ready()) {
    service->video().show();
    return;
  }
  service->video().initialize(VideoAdGameID, TestAds);
}

void AdsManager::ShowVideoRewardedAd() {
  HouseAds* service = ads();
  if (service != nullptr && service->video().is_ready(videoRewardedKey)) {
    service->video().show(videoRewardedKey);
    return;
  }
  if (service != nullptr) {
    service->video().initialize(VideoAdGameID, TestAds);
  }
  show_toast(kNotAvailable, ToastPosition::Bottom, 2);
}

}  // namespace tr
