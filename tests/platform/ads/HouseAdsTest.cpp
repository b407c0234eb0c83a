/*
 * Runs the house ad service inside a runtime stepped at 60 frames a second and checks how ads
 * load, show, close and report back. A request returns an id at once, while its outcome reaches
 * the caller through callbacks in a later frame. Those callbacks write short lines into a shared
 * journal, which tests compare whole, so order and repeats count as well as content. The usual
 * path is to request, run 60 frames so the ad loads, show it, end it, then run one more frame for
 * the notifications. Parameterised suites repeat that path for different delays, endings and kinds
 * of ad.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ads/HouseAds.h"
#include "platform/core/Log.h"
#include "tests/platform/core/Probe.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

using Ads = HouseAds;

class HouseAdsTest : public ::testing::Test, public RuntimeFixture {
 protected:
  // The base classes and the member initialisers run before this body, so the runtime exists and
  // ads_ already points at a service when it is added.
  HouseAdsTest() { runtime.add_system(ads_); }

  Ads& ads() { return *ads_; }
  Ads::Mobile& mobile() { return ads_->mobile(); }
  Ads::Video& video() { return ads_->video(); }

  // Callbacks that note what arrived, as "loaded 3", "closed 3", "earned 10 coins".
  Ads::AdCallback note(const std::string& what) {
    // The text is captured by copy because the argument is usually a temporary string that is gone
    // long before the ad loads. The fixture is captured by pointer, so the callback must not run
    // after the test ends.
    return [this, what](Ads::AdId id) { journal_.push_back(what + " " + std::to_string(id)); };
  }
  // The callbacks are matched by position: loaded, closed, failed. They share one type, so
  // swapping two would still compile and only mislabel the journal lines.
  Ads::InterstitialListener interstitial_listener() { return {note("loaded"), note("closed"), note("failed")}; }
  Ads::RewardedListener rewarded_listener() {
    return {note("loaded"), note("closed"),
            [this](Ads::AdId, const Ads::Reward& r) {
              // The cast drops any decimals, which keeps the line in the form "earned 10 coins".
              journal_.push_back("earned " + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
            },
            note("failed")};
  }
  // Every result other than Finished is written as skipped.
  Ads::VideoCallback video_result() {
    return [this](const std::string& placement, Ads::VideoResult result) {
      journal_.push_back(placement + (result == Ads::VideoResult::Finished ? " finished" : " skipped"));
    };
  }

  // Requests one ad of `kind` with noting callbacks.
  Ads::AdId request(const std::string& kind) {
    if (kind == "banner") {
      return mobile().request_banner("unit-banner", Ads::BannerPosition::Top, note("loaded"), note("failed"));
    }
    if (kind == "interstitial") {
      return mobile().request_interstitial("unit-interstitial", interstitial_listener());
    }
    if (kind == "rewarded") {
      return mobile().request_rewarded("unit-rewarded", rewarded_listener());
    }
    // Whatever is not one of the three kinds above ends up here as a native request. A native ad
    // arrives as an object instead of an id, so the callback stores it for later checks and still
    // writes the same "loaded" line as the other kinds.
    return mobile().request_native(
        "unit-native",
        [this](const std::shared_ptr<Ads::NativeAd>& ad) {
          natives_.push_back(ad);
          journal_.push_back("loaded " + std::to_string(ad->id()));
        },
        note("failed"));
  }

  std::shared_ptr<Ads> ads_ = std::make_shared<Ads>();
  // Holds the lines in the order the callbacks ran. Tests clear it once an ad has loaded when they
  // only care about what follows.
  std::vector<std::string> journal_;
  // Shares ownership of the loaded native ads, so they are still alive when a test inspects them
  // after the callback has returned.
  std::vector<std::shared_ptr<Ads::NativeAd>> natives_;
};

// A request of one kind under a load delay and a time scale, and the frame (at 60 per
// second) its ad loads in.
struct LoadDelayCase {
  const char* name;
  const char* kind;
  double delay;
  double time_scale;
  // Equals the delay times 60, but at least 1, since a load is reported in a frame and not inside
  // the request.
  int frames;
};
TR_PRINT_CASE_BY_NAME(LoadDelayCase)

class HouseAdsLoadDelayTest : public HouseAdsTest, public ::testing::WithParamInterface<LoadDelayCase> {};

TEST_P(HouseAdsLoadDelayTest, requestsLoadAfterTheDelayInRealTimeWhateverTheTimeScale) {
  const LoadDelayCase& c = GetParam();
  ads().set_load_delay(c.delay);
  runtime.set_time_scale(c.time_scale);
  const Ads::AdId id = request(c.kind);
  // Stops one frame short to pin the exact frame: a 2.5 s delay gives 149 silent frames and a load
  // in the 150th. With no delay this runs zero frames, which shows that the request itself does
  // not call back.
  frames(c.frames - 1);
  EXPECT_TRUE(journal_.empty());
  frames(1);
  EXPECT_EQ(journal_, (std::vector<std::string>{"loaded " + std::to_string(id)}));
  // A further second without a new line shows that the load is reported once.
  frames(60);
  EXPECT_EQ(journal_.size(), 1U);
}

// The cases with time scale 0 expect the same frame counts as running time would give, so a delay
// measured in scaled time would never finish and would fail them.
INSTANTIATE_TEST_SUITE_P(
    Requests, HouseAdsLoadDelayTest,
    ::testing::Values(LoadDelayCase{"interstitial after a second", "interstitial", 1.0, 1.0, 60},
                      LoadDelayCase{"interstitial after a second with time stopped", "interstitial", 1.0, 0.0, 60},
                      LoadDelayCase{"rewarded after 2.5 s with time stopped", "rewarded", 2.5, 0.0, 150},
                      LoadDelayCase{"banner after half a second", "banner", 0.5, 1.0, 30},
                      LoadDelayCase{"native after a second with time stopped", "native", 1.0, 0.0, 60},
                      LoadDelayCase{"native without a delay on the next frame", "native", 0.0, 1.0, 1}),
    CaseNamer{});

TEST_F(HouseAdsTest, withNoFillNothingEverLoadsOrShows) {
  ads().set_fill_rate(0.0);
  std::vector<std::string> expected;
  std::vector<Ads::AdId> ids;
  // The order of this list matters, as the checks below pick ids by position: 0 is the banner, 1
  // the interstitial and 2 the rewarded ad.
  for (const char* kind : {"banner", "interstitial", "rewarded", "native"}) {
    ids.push_back(request(kind));
    expected.push_back("failed " + std::to_string(ids.back()));
  }
  video().initialize("1234", false);
  // Ten seconds is far beyond the one-second load, so a late load or a repeated failure would show
  // up in the journal.
  frames(600);
  EXPECT_EQ(journal_, expected);
  EXPECT_FALSE(mobile().show_banner(ids[0]));
  EXPECT_FALSE(mobile().show_interstitial(ids[1]));
  EXPECT_FALSE(mobile().show_rewarded(ids[2]));
  EXPECT_FALSE(video().is_ready());
  EXPECT_FALSE(video().show());
  EXPECT_EQ(ads().showing().kind, Ads::PanelKind::None);
  EXPECT_FALSE(ads().banner_visible());
}

TEST_F(HouseAdsTest, partialFillFollowsItsSeed) {
  // Builds a new service on each call, so both runs start from the same default seed and nothing
  // carries over from the first.
  auto fills = [](double rate) {
    Ads::Settings settings;
    settings.fill_rate = rate;
    Ads service(settings);
    std::vector<Ads::AdId> ids;
    for (int i = 0; i < 200; ++i) {
      ids.push_back(service.mobile().request_interstitial("unit", {}));
    }
    // This service is not added to the runtime as a system, so the frame loop does not reach it.
    // The test moves the clock on by a second and then calls end_frame itself to let the requests
    // settle.
    Runtime& rt = Runtime::current();
    rt.advance(1.0);
    service.end_frame(rt);
    std::vector<bool> loaded;
    for (Ads::AdId id : ids) {
      loaded.push_back(service.mobile().is_loaded(id));
    }
    return loaded;
  };
  // Compares all 200 outcomes one by one, so the same number of fills in a different order would
  // still fail.
  const std::vector<bool> first = fills(0.5);
  EXPECT_EQ(first, fills(0.5));
  const auto count = std::count(first.begin(), first.end(), true);
  // Half of 200 is 100, with a standard deviation of about 7, so these bounds lie roughly four
  // deviations out. They catch a rate that is ignored without tying the test to one exact
  // sequence.
  EXPECT_GT(count, 70);
  EXPECT_LT(count, 130);
}

TEST_F(HouseAdsTest, interstitialShowsOnlyWhenLoadedAndNotifiesItsClose) {
  // As the game's manager does, the closed notification asks for the next interstitial.
  Ads::AdId next = 0;
  // The closed callback captures locals by reference, which works because it runs inside a
  // frames() call of this same test. It also makes a new request while a notification is being
  // delivered, which the service has to cope with.
  const Ads::AdId first = mobile().request_interstitial(
      "unit-interstitial", {.loaded = note("loaded"), .closed = [&](Ads::AdId id) {
                              journal_.push_back("closed " + std::to_string(id));
                              next = mobile().request_interstitial("unit-interstitial", interstitial_listener());
                            }});
  EXPECT_FALSE(mobile().show_interstitial(first));
  EXPECT_TRUE(Log::global().contains("house ads: show interstitial #" + std::to_string(first) + ": not loaded"));
  EXPECT_EQ(ads().showing().kind, Ads::PanelKind::None);
  frames(60);
  ASSERT_TRUE(mobile().show_interstitial(first));
  // Taken as a copy, so these checks describe the panel at the moment it opened.
  const Ads::Panel panel = ads().showing();
  EXPECT_EQ(panel.kind, Ads::PanelKind::Interstitial);
  EXPECT_EQ(panel.id, first);
  EXPECT_EQ(panel.unit, "unit-interstitial");
  EXPECT_TRUE(panel.can_close);
  EXPECT_FALSE(panel.creative.headline.empty());
  EXPECT_FALSE(mobile().show_interstitial(first));  // already up: the same panel stays
  EXPECT_EQ(ads().showing().id, first);

  // Drops the earlier "loaded" line, so the next comparison sees only what the close produces.
  journal_.clear();
  ASSERT_TRUE(ads().close_showing());
  EXPECT_EQ(ads().showing().kind, Ads::PanelKind::None);
  EXPECT_TRUE(journal_.empty());  // notifications wait for the frame loop
  frames(1);
  EXPECT_EQ(journal_, (std::vector<std::string>{"closed " + std::to_string(first)}));
  EXPECT_FALSE(mobile().show_interstitial(first));  // an interstitial shows once
  // Stays 0 until the closed callback has run and made its request, so this also guards the checks
  // on the second ad.
  ASSERT_NE(next, 0U);
  frames(60);
  EXPECT_EQ(journal_.back(), "loaded " + std::to_string(next));
  EXPECT_TRUE(mobile().show_interstitial(next));
}

TEST_F(HouseAdsTest, rewardComesOnlyAfterTheFullCountDownThenClosed) {
  const Ads::AdId id = request("rewarded");
  frames(60);
  journal_.clear();
  runtime.set_time_scale(0.0);  // the count-down runs in real time
  ASSERT_TRUE(mobile().show_rewarded(id));
  EXPECT_NEAR(ads().showing().remaining, 5.0, 1e-9);
  // 299 frames are 4.98 s of the 5 s count-down, which leaves one sixtieth of a second. The
  // tolerance is wider than before because rounding adds up over that many frames.
  frames(299);
  EXPECT_EQ(ads().showing().kind, Ads::PanelKind::Rewarded);
  EXPECT_NEAR(ads().showing().remaining, 1.0 / 60.0, 1e-6);
  EXPECT_TRUE(journal_.empty());
  // The 300th frame ends the count-down and delivers both lines at once, the reward ahead of the
  // close. The panel goes away without a call to close_showing.
  frames(1);
  EXPECT_EQ(journal_, (std::vector<std::string>{"earned 10 coins", "closed " + std::to_string(id)}));
  EXPECT_EQ(ads().showing().kind, Ads::PanelKind::None);
}

// How a showing rewarded panel is ended, and whether that earns the reward.
struct RewardedEndCase {
  const char* name;
  // A pointer to a member function, so one test body can run either way of ending the panel.
  bool (HouseAds::*end)();
  bool rewarded;
};
TR_PRINT_CASE_BY_NAME(RewardedEndCase)

class HouseAdsRewardedEndTest : public HouseAdsTest, public ::testing::WithParamInterface<RewardedEndCase> {};

TEST_P(HouseAdsRewardedEndTest, rewardedPanelEndsByCloseOrByFinishing) {
  const RewardedEndCase& c = GetParam();
  const Ads::AdId id = request("rewarded");
  frames(60);
  journal_.clear();
  ASSERT_TRUE(mobile().show_rewarded(id));
  // Two seconds into a five-second count-down, so the panel is still up and it is the call below
  // that ends it.
  frames(120);
  EXPECT_TRUE((ads().*c.end)());
  frames(1);
  std::vector<std::string> expected{"closed " + std::to_string(id)};
  if (c.rewarded) {
    // Goes to the front because the reward is notified before the close.
    expected.insert(expected.begin(), "earned 10 coins");
  }
  EXPECT_EQ(journal_, expected);
  // Runs well past the point where the count-down would have ended, to show that an early close
  // brings no late reward and that nothing is reported twice.
  frames(600);
  EXPECT_EQ(journal_, expected);
  // Nothing shows any more: neither ending has anything to end.
  EXPECT_FALSE(ads().close_showing());
  EXPECT_FALSE(ads().finish_showing_reward());
}

INSTANTIATE_TEST_SUITE_P(Endings, HouseAdsRewardedEndTest,
                         ::testing::Values(RewardedEndCase{"closed early", &HouseAds::close_showing, false},
                                           RewardedEndCase{"count-down run out", &HouseAds::finish_showing_reward,
                                                           true}),
                         CaseNamer{});

TEST_F(HouseAdsTest, onlyOnePanelShowsAtATime) {
  const Ads::AdId rewarded = request("rewarded");
  const Ads::AdId interstitial = request("interstitial");
  video().initialize("1234", false);
  frames(60);
  ASSERT_TRUE(mobile().show_rewarded(rewarded));
  EXPECT_FALSE(mobile().show_interstitial(interstitial));
  EXPECT_FALSE(video().show());
  EXPECT_TRUE(mobile().is_loaded(interstitial));  // still there for a later show
  // Ending the rewarded ad frees the screen at once: the interstitial below shows without a frame
  // in between, although its earlier refused show came while it was already loaded.
  ASSERT_TRUE(ads().finish_showing_reward());
  EXPECT_TRUE(mobile().show_interstitial(interstitial));
}

TEST_F(HouseAdsTest, twoBannerRequestsBeforeTheFirstLoadsMakeTwoBanners) {
  const Ads::AdId top = request("banner");
  const Ads::AdId bottom = mobile().request_banner("unit-banner", Ads::BannerPosition::Bottom, note("loaded"));
  EXPECT_FALSE(mobile().show_banner(top));  // not loaded yet
  frames(60);
  // Both requests fall due in the same span, and their loads are reported in the order they were
  // made.
  EXPECT_EQ(journal_, (std::vector<std::string>{"loaded " + std::to_string(top), "loaded " + std::to_string(bottom)}));
  EXPECT_FALSE(ads().banner_visible());  // loaded, but not shown until asked
  ASSERT_TRUE(mobile().show_banner(top));
  EXPECT_EQ(ads().banner_position(), Ads::BannerPosition::Top);
  ASSERT_TRUE(mobile().show_banner(bottom));
  // With two banners up, the position is that of the one shown last. Once the bottom one is
  // destroyed, it goes back to Top.
  EXPECT_EQ(ads().banner_position(), Ads::BannerPosition::Bottom);
  ASSERT_EQ(ads().banners().size(), 2U);
  EXPECT_TRUE(mobile().destroy_banner(bottom));
  frames(1);
  ASSERT_EQ(ads().banners().size(), 1U);
  EXPECT_EQ(ads().banners()[0].id, top);
  EXPECT_TRUE(ads().banner_visible());
  EXPECT_EQ(ads().banner_position(), Ads::BannerPosition::Top);
  // The id no longer names a banner, so destroying it a second time reports false.
  EXPECT_FALSE(mobile().destroy_banner(bottom));
}

TEST_F(HouseAdsTest, nativeAdsComeFromTheCatalogueAndRecordTheirWidgets) {
  request("native");
  request("native");
  frames(60);
  ASSERT_EQ(natives_.size(), 2U);
  for (const auto& ad : natives_) {
    EXPECT_FALSE(ad->icon_texture().empty());
    EXPECT_FALSE(ad->adchoices_texture().empty());
    EXPECT_FALSE(ad->headline().empty());
    EXPECT_FALSE(ad->advertiser().empty());
    EXPECT_FALSE(ad->call_to_action().empty());
    EXPECT_EQ(ad->unit(), "unit-native");
  }
  // Two requests for the same unit get different entries, so the catalogue does not hand out one
  // ad over and over.
  EXPECT_NE(natives_[0]->headline(), natives_[1]->headline());
  SceneObject& icon = runtime.active_scene()->create_object("Icon");
  natives_[0]->register_object(Ads::NativeAsset::Icon, &icon);
  EXPECT_EQ(natives_[0]->registered_object(Ads::NativeAsset::Icon), &icon);
  // An asset that nobody registered gives null, not the object of another asset.
  EXPECT_EQ(natives_[0]->registered_object(Ads::NativeAsset::Headline), nullptr);
}

TEST_F(HouseAdsTest, videoPlacementsAreReadyAfterInitialisation) {
  EXPECT_FALSE(video().is_ready());
  EXPECT_FALSE(video().show());
  video().initialize("1234567", true);
  frames(59);
  EXPECT_FALSE(video().is_ready());
  EXPECT_FALSE(video().is_ready("rewardedVideo"));
  frames(1);
  EXPECT_TRUE(video().is_ready());
  EXPECT_TRUE(video().is_ready("rewardedVideo"));
  // A placement name the service does not know stays not ready even after loading, and showing it
  // is refused.
  EXPECT_FALSE(video().is_ready("elsewhere"));
  EXPECT_FALSE(video().show("elsewhere"));
}

// A video shown at a placement, closed after some frames or let run out, and what its
// result callback says.
struct VideoEndCase {
  const char* name;
  const char* placement;
  int frames_before_close;  // -1: let it run out
  bool close_works;
  // Null means the result line is not checked for this case.
  const char* result;
};
TR_PRINT_CASE_BY_NAME(VideoEndCase)

// Videos initialised in test mode and loaded.
class HouseAdsVideoEndTest : public HouseAdsTest, public ::testing::WithParamInterface<VideoEndCase> {
 protected:
  // The base fixture is complete by now, so the service can be used here. One second of frames
  // loads both placements before each test body starts.
  HouseAdsVideoEndTest() {
    video().initialize("1234567", true);
    frames(60);
  }
};

TEST_P(HouseAdsVideoEndTest, videosFinishOrAreSkippedAndThenLoadAgain) {
  const VideoEndCase& c = GetParam();
  ASSERT_TRUE(video().show(c.placement, video_result()));
  const Ads::Panel panel = ads().showing();
  EXPECT_EQ(panel.kind, Ads::PanelKind::Video);
  EXPECT_EQ(panel.unit, c.placement);
  EXPECT_TRUE(panel.test_mode);
  // Showing uses up the loaded video, so the placement is not ready again until another has
  // loaded.
  EXPECT_FALSE(video().is_ready(c.placement));
  if (c.frames_before_close >= 0) {
    frames(c.frames_before_close);
    // The panel's own flag and the result of closing must agree. For the default placement both
    // are false after 120 frames (2 s) and true after 300 (5 s).
    EXPECT_EQ(ads().showing().can_close, c.close_works);
    EXPECT_EQ(ads().close_showing(), c.close_works);
    if (!c.close_works) {
      EXPECT_EQ(ads().showing().kind, Ads::PanelKind::Video);
      // A refused close leaves the video on screen, so the test ends it as played out before going
      // on.
      EXPECT_TRUE(ads().finish_showing_reward());
      journal_.clear();
    }
  }
  // Long enough for the whole video: 15 s at the default placement, 5 s at the rewarded one. The
  // loop that follows gives the next video its own second to load.
  frames(std::string(c.placement) == "video" ? 15 * 60 : 5 * 60);
  if (c.result != nullptr) {
    EXPECT_EQ(journal_, (std::vector<std::string>{c.result}));
  }
  EXPECT_EQ(ads().showing().kind, Ads::PanelKind::None);
  frames(60);
  EXPECT_TRUE(video().is_ready(c.placement));
}

INSTANTIATE_TEST_SUITE_P(
    Videos, HouseAdsVideoEndTest,
    ::testing::Values(VideoEndCase{"default, skip too early", "video", 120, false, nullptr},
                      VideoEndCase{"default, skipped after 5 s", "video", 300, true, "video skipped"},
                      VideoEndCase{"default, played out", "video", -1, false, "video finished"},
                      VideoEndCase{"rewarded, finishes after 5 s", "rewardedVideo", -1, false,
                                   "rewardedVideo finished"},
                      VideoEndCase{"rewarded, closed early", "rewardedVideo", 60, true, "rewardedVideo skipped"}),
    CaseNamer{});

TEST_F(HouseAdsTest, initialisingAgainRetriesPlacementsThatGotNoVideo) {
  ads().set_fill_rate(0.0);
  video().initialize("1234", false);
  frames(120);
  EXPECT_FALSE(video().is_ready());
  ads().set_fill_rate(1.0);
  // The same call as before makes a new attempt for the empty placements, and that attempt waits
  // the full second again: not ready at 59 frames, ready at 60.
  video().initialize("1234", false);
  frames(59);
  EXPECT_FALSE(video().is_ready());
  frames(1);
  EXPECT_TRUE(video().is_ready());
  EXPECT_TRUE(video().is_ready("rewardedVideo"));
}

TEST_F(HouseAdsTest, mobileInitialisationCompletesOnTheNextFrame) {
  bool done = false;
  mobile().initialize([&done] { done = true; });
  mobile().initialize("app-1");
  // The callback must not run inside initialize, so callers can finish their own setup first.
  EXPECT_FALSE(done);
  frames(1);
  EXPECT_TRUE(done);
  EXPECT_EQ(mobile().app_id(), "app-1");
}

// A kind of ad, and the notifications its close sends after its call to action is
// clicked ('#' stands for the ad's id).
struct CallToActionCase {
  const char* kind;
  std::vector<std::string> journal;
};
// The test library finds this overload through the type's namespace and prints the kind in failure
// messages, not the raw bytes of the struct.
[[maybe_unused]] inline void PrintTo(const CallToActionCase& c, std::ostream* out) { *out << c.kind; }

class HouseAdsCallToActionTest : public HouseAdsTest, public ::testing::WithParamInterface<CallToActionCase> {};

TEST_P(HouseAdsCallToActionTest, theCallToActionOpensTheGamesStorePageAndClosesTheAd) {
  const CallToActionCase& c = GetParam();
  const std::string page = runtime.build_settings().app_details_address(runtime.build_settings().application_id);
  video().initialize("1234", false);
  // Puts a different address in place first, so the later match can only come from the click.
  runtime.host().open_address("about:blank");
  // Videos are shown by placement and have no ad id, so 0 marks that case here. Wrapping the
  // literal in a string makes the comparison look at the text and not at the pointers.
  const Ads::AdId id = c.kind == std::string("video") ? 0 : request(c.kind);
  frames(60);
  journal_.clear();
  if (id == 0) {
    ASSERT_TRUE(video().show(video_result()));
  } else {
    ASSERT_TRUE(c.kind == std::string("interstitial") ? mobile().show_interstitial(id) : mobile().show_rewarded(id));
  }
  ASSERT_TRUE(ads().open_showing_action());
  EXPECT_EQ(runtime.host().last_opened(), page);
  EXPECT_EQ(ads().showing().kind, Ads::PanelKind::None);
  frames(1);
  // Works on a copy because the case is const. For an ad with id 3, "closed #" becomes "closed 3",
  // while "video skipped" has no mark and stays as it is.
  std::vector<std::string> expected = c.journal;
  for (auto& line : expected) {
    if (line.back() == '#') {
      line = line.substr(0, line.size() - 1) + std::to_string(id);
    }
  }
  EXPECT_EQ(journal_, expected);
  // The ad is gone: there is no call to action left to click.
  EXPECT_FALSE(ads().open_showing_action());
}

INSTANTIATE_TEST_SUITE_P(Kinds, HouseAdsCallToActionTest,
                         ::testing::Values(CallToActionCase{"interstitial", {"closed #"}},
                                           // before its count-down: no reward
                                           CallToActionCase{"rewarded", {"closed #"}},
                                           // even before the skip button works
                                           CallToActionCase{"video", {"video skipped"}}),
                         [](const ::testing::TestParamInfo<CallToActionCase>& info) {
                           return case_name(info.param.kind);
                         });

}  // namespace
}  // namespace tr::test
