#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ads/HouseAds.h"
#include "platform/core/Reflection.h"

namespace tr {

// The one service through which the game shows advertising. It lives for the whole run
// (created at launch as a survivor) and drives the two faces of the ads service: the
// mobile face (banner, interstitial, rewarded) and the video face (plain and rewarded
// placements). Screens call the Show... operations through `instance` and never wait
// for an ad: a show call either shows what has loaded or requests the next ad.
class AdsManager final : public ComponentOf<AdsManager> {
 public:
  enum class BannerPosition { Top = 0, Bottom = 1 };

  static void describe(Describe<AdsManager>& d);
  static Instance<AdsManager> instance;

  // Sample ad units of the mobile ads service, used for every request in test mode.
  static constexpr const char* kTestBannerUnit = "sample/banner";
  static constexpr const char* kTestInterstitialUnit = "sample/interstitial";
  static constexpr const char* kTestRewardedUnit = "sample/rewarded";
  static constexpr const char* kTestNativeUnit = "sample/native";
  // What the mobile rewarded ad always credits to `Earning`, whatever the ad reports.
  static constexpr std::int32_t kRewardCredit = 100;

  AdsManager();

  bool TestAds = true;
  BannerPosition bannerposition = BannerPosition::Top;
  std::string Test_AppId;
  std::string VideoAdGameID;
  std::string MobileAppID;
  std::string MobileInterstitialID;
  std::string MobileRewardedID;
  std::string MobileBannerID;
  std::string MobileNativeID;
  std::string VideoAdGameID_iOS;
  std::string MobileAppID_iOS;
  std::string MobileInterstitialID_iOS;
  std::string MobileRewardedID_iOS;
  std::string MobileBannerID_iOS;
  std::string MobileNativeID_iOS;
  std::string videoRewardedKey = "rewardedVideo";
  HouseAds::AdId bannerView = 0;
  HouseAds::AdId interstitial = 0;
  HouseAds::AdId rewardedAd = 0;
  bool interstitialReady = false;
  bool rewardedVideoReady = false;
  bool isBannerShowing = false;

  void on_creation() override;
  void on_start() override;

  void ShowInterstitialAd();
  void ShowVideoAd();
  void ShowVideoRewardedAd();
  void ShowMobileRewardedVideo();
  void ShowBannerAd();
  void DestroyBannerAd();

  // Notifications of the mobile ads service (sender: the ad's id).
  void HandleBannerOnAdLoaded(HouseAds::AdId sender);
  void HandleInterstitialOnAdLoaded(HouseAds::AdId sender);
  void HandleInterstitialOnAdClosed(HouseAds::AdId sender);
  void HandleRewardBasedVideoLoaded(HouseAds::AdId sender);
  void HandleRewardBasedVideoOnAdClosed(HouseAds::AdId sender);
  void HandleUserEarnedReward(HouseAds::AdId sender, const HouseAds::Reward& reward);

  void RequestBanner();
  void RequestInterstitial();
  void RequestRewardedVideo();

  // The video ads service's own identifier for test mode, used instead of VideoAdGameID.
  [[nodiscard]] std::string test_mode_video_game_id() const;

 private:
  [[nodiscard]] static HouseAds* ads();
  [[nodiscard]] std::string unit_for(const char* test_unit, const std::string& unit) const;
  std::string test_mode_video_game_id_;
  // Banner views that a newer request replaced before they were destroyed.
  std::vector<HouseAds::AdId> earlier_banners_;
};

}  // namespace tr
