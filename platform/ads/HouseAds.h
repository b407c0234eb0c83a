#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace tr {

// The game's own advertising service ("house ads"): it promotes the game's own content
// and stands in for advertising networks, which a desktop build does not have. It
// offers two faces with the operations and notifications the game's ads manager needs:
//
//   mobile(): banner, interstitial, rewarded and native ads. Each request returns an ad
//     id; after `load_delay` seconds of real (unscaled) time the ad is loaded (or, when
//     the deterministic fill draw says no, fails) and its loaded (failed) callback runs.
//   video(): placements that become ready `load_delay` after initialize(), and show a
//     full-screen video with a finished / skipped result.
//
// Every notification is a callback registered by the caller and runs on the frame loop,
// in end_frame, never from inside the call that caused it and never from another
// thread. Callbacks may outlive the caller's scene: capture Ref / Instance handles, not
// raw pointers. Nothing ever waits for an ad: every operation returns at once.
//
// One full-screen panel shows at a time (interstitial, rewarded, video); showing()
// describes it for the renderer and the automation harness, close_showing() is the
// player's close / skip button and finish_showing_reward() lets the count-down run
// out at once. Every request, show, close and reward is written to the log. While a
// panel shows it covers the game (covers_screen): the runtime holds the scene under it
// and the input router gives it every device.
class HouseAds final : public System {
 public:
  using AdId = std::uint64_t;  // 0: no ad
  enum class BannerPosition { Top = 0, Bottom = 1 };
  enum class PanelKind { None, Interstitial, Rewarded, Video };
  enum class VideoResult { Finished, Skipped };
  enum class NativeAsset { Icon = 0, AdChoices, Headline, CallToAction, Advertiser };

  struct Reward {
    double amount = 0.0;
    std::string type;
  };

  // What an ad shows: one entry of the house catalogue.
  struct Creative {
    std::string icon_texture;
    std::string adchoices_texture;
    std::string headline;
    std::string advertiser;
    std::string call_to_action;
  };

  // A loaded native ad, handed to the caller's loaded callback. The caller shows its
  // parts in its own widgets and registers the objects that show them.
  class NativeAd {
   public:
    NativeAd(AdId id, std::string unit, Creative creative)
        : id_(id), unit_(std::move(unit)), creative_(std::move(creative)) {}
    [[nodiscard]] AdId id() const { return id_; }
    [[nodiscard]] const std::string& unit() const { return unit_; }
    [[nodiscard]] const std::string& icon_texture() const { return creative_.icon_texture; }
    [[nodiscard]] const std::string& adchoices_texture() const { return creative_.adchoices_texture; }
    [[nodiscard]] const std::string& headline() const { return creative_.headline; }
    [[nodiscard]] const std::string& advertiser() const { return creative_.advertiser; }
    [[nodiscard]] const std::string& call_to_action() const { return creative_.call_to_action; }
    // The scene object showing one part of the ad (impressions and clicks on it count
    // for this ad). A later registration of the same part replaces the earlier one.
    void register_object(NativeAsset part, SceneObject* object);
    [[nodiscard]] SceneObject* registered_object(NativeAsset part) const;

   private:
    AdId id_;
    std::string unit_;
    Creative creative_;
    std::array<Ref<SceneObject>, 5> registered_;
  };

  using AdCallback = std::function<void(AdId)>;
  using RewardCallback = std::function<void(AdId, const Reward&)>;
  using NativeCallback = std::function<void(const std::shared_ptr<NativeAd>&)>;
  using VideoCallback = std::function<void(const std::string& placement, VideoResult)>;

  // Any callback may be left empty; the members' initialisers let callers name only
  // those they want ({.loaded = ..., .closed = ...}).
  struct InterstitialListener {
    AdCallback loaded{};
    AdCallback closed{};
    AdCallback failed{};  // no fill
  };
  struct RewardedListener {
    AdCallback loaded{};
    AdCallback closed{};
    RewardCallback earned{};  // before closed, only after the full count-down
    AdCallback failed{};
  };

  struct Settings {
    double load_delay = 1.0;               // real seconds from a request (or initialize) to loaded
    double fill_rate = 1.0;                // share of loads that get an ad, 0..1
    std::uint64_t seed = 0x686F757365ULL;  // of the fill draws
    double reward_countdown = 5.0;         // rewarded ad: real seconds before the reward
    Reward reward{10.0, "coins"};          // what a rewarded ad reports
    double video_length = 15.0;            // default placement: plays this long...
    double video_skip_after = 5.0;         // ...and may be skipped after this
    double rewarded_video_length = 5.0;    // rewarded placement: finishes after this
    std::string default_placement = "video";
    std::string rewarded_placement = "rewardedVideo";
  };

  // The full-screen panel being shown (kind None: nothing).
  struct Panel {
    PanelKind kind = PanelKind::None;
    AdId id = 0;       // the mobile ad; 0 for a video
    std::string unit;  // ad unit, or the video placement
    Creative creative;
    double remaining = 0;    // count-down seconds left (rewarded, video)
    bool can_close = false;  // the close / skip button works now
    bool test_mode = false;  // a video shown in test mode
  };

  struct Banner {
    AdId id = 0;
    std::string unit;
    BannerPosition position = BannerPosition::Bottom;
    bool loaded = false;
    bool visible = false;
    Creative creative;
  };

  class Mobile {
   public:
    // Completes (the callback runs) on the next frame.
    void initialize(std::function<void()> on_complete);
    void initialize(const std::string& app_id);
    [[nodiscard]] const std::string& app_id() const { return app_id_; }

    // A banner view for `unit` at `position`, loading at once. Earlier banners stay
    // until destroyed. A loaded banner shows once show_banner() is called.
    AdId request_banner(std::string unit, BannerPosition position, AdCallback loaded, AdCallback failed = {});
    bool show_banner(AdId banner);
    bool destroy_banner(AdId banner);

    AdId request_interstitial(std::string unit, InterstitialListener listener);
    // Opens the panel if the ad has loaded (and nothing else shows); otherwise logs and
    // does nothing (false). An ad shows once; close it with close_showing().
    bool show_interstitial(AdId interstitial);

    AdId request_rewarded(std::string unit, RewardedListener listener);
    // As show_interstitial; the panel counts down reward_countdown seconds, then the
    // earned and closed notifications follow. Closing early: closed only.
    bool show_rewarded(AdId rewarded);

    // A native ad from the house catalogue, handed to `loaded`.
    AdId request_native(std::string unit, NativeCallback loaded, AdCallback failed = {});

    [[nodiscard]] bool is_loaded(AdId ad) const;

   private:
    friend class HouseAds;
    explicit Mobile(HouseAds& ads) : ads_(ads) {}
    bool show_fullscreen(AdId id, PanelKind kind);
    HouseAds& ads_;
    std::string app_id_;
  };

  class Video {
   public:
    // (Re)starts loading every placement that is not ready; ready after load_delay.
    void initialize(std::string game_id, bool test_mode);
    [[nodiscard]] bool initialized() const { return initialized_; }
    [[nodiscard]] bool test_mode() const { return test_mode_; }
    [[nodiscard]] const std::string& game_id() const { return game_id_; }

    [[nodiscard]] bool is_ready() const;  // the default placement
    [[nodiscard]] bool is_ready(std::string_view placement) const;
    // Opens the video panel of a ready placement (false, logged, otherwise). The
    // placement loads its next video when the panel closes.
    bool show(VideoCallback on_result = {});
    bool show(std::string_view placement, VideoCallback on_result = {});

   private:
    friend class HouseAds;
    explicit Video(HouseAds& ads) : ads_(ads) {}
    enum class State { Idle, Loading, Ready, NoFill };
    struct Placement {
      std::string name;
      State state = State::Idle;
      double ready_at = 0.0;
      bool fill = true;
    };
    [[nodiscard]] Placement* find(std::string_view name);
    [[nodiscard]] const Placement* find(std::string_view name) const;
    void load(Placement& placement);
    HouseAds& ads_;
    bool initialized_ = false;
    bool test_mode_ = false;
    std::string game_id_;
    std::vector<Placement> placements_;
  };

  HouseAds();
  explicit HouseAds(Settings settings);
  HouseAds(const HouseAds&) = delete;
  HouseAds& operator=(const HouseAds&) = delete;

  [[nodiscard]] Mobile& mobile() { return mobile_; }
  [[nodiscard]] Video& video() { return video_; }

  // Changes apply to loads started afterwards.
  [[nodiscard]] const Settings& settings() const { return settings_; }
  void set_load_delay(double seconds);
  void set_fill_rate(double share);

  [[nodiscard]] Panel showing() const;
  [[nodiscard]] std::vector<Banner> banners() const;
  [[nodiscard]] bool banner_visible() const;
  // Position of the most recent visible banner (Bottom when none shows).
  [[nodiscard]] BannerPosition banner_position() const;

  // The player's close / skip button: ends an interstitial (closed), a rewarded ad
  // before its count-down ran out (closed, no reward), a skippable or rewarded video
  // (skipped). False, logged, when nothing shows or the video may not be skipped yet.
  bool close_showing();
  // As if the count-down of the showing rewarded ad or video ran out now: reward then
  // closed, or finished. False for an interstitial or when nothing shows.
  bool finish_showing_reward();
  // The call-to-action button of the showing panel (or of a banner): opens the page
  // the ad advertises through the host (house ads promote the game itself: its store
  // page) and closes the panel as the close button does (a rewarded ad before its
  // count-down: no reward; a video: skipped), even where the close button does not
  // work yet. False, logged, when nothing shows.
  bool open_showing_action();
  void open_banner_action(AdId banner);
  // The page an ad's call to action opens.
  [[nodiscard]] static std::string action_address();

  // A full-screen panel holds the game under it (Runtime::screen_covered).
  [[nodiscard]] bool covers_screen() const override { return showing_.has_value(); }

  void begin_frame(Runtime& runtime) override;
  void end_frame(Runtime& runtime) override;

 private:
  enum class Kind { Banner, Interstitial, Rewarded, Native };
  enum class State { Loading, Loaded, NoFill, Showing, Done };
  struct Ad {
    AdId id = 0;
    Kind kind = Kind::Banner;
    std::string unit;
    State state = State::Loading;
    double ready_at = 0.0;
    bool fill = true;
    BannerPosition position = BannerPosition::Bottom;
    bool visible = false;
    Creative creative;
    AdCallback loaded;
    AdCallback closed;
    AdCallback failed;
    RewardCallback earned;
    NativeCallback native_loaded;
  };
  struct Showing {
    PanelKind kind = PanelKind::None;
    AdId id = 0;
    std::string placement;
    Creative creative;
    double ends_at = 0.0;  // 0: no count-down
    double skip_at = 0.0;
    VideoCallback on_result;
  };

  AdId add_request(Kind kind, std::string unit);
  [[nodiscard]] Ad* find(AdId id);
  [[nodiscard]] const Ad* find(AdId id) const;
  [[nodiscard]] bool draw_fill();
  [[nodiscard]] const Creative& next_creative();
  void notify(std::function<void()> notification);
  void end_panel(bool completed);

  Settings settings_;
  Mobile mobile_{*this};
  Video video_{*this};
  double clock_ = 0.0;  // real seconds, as of the current frame
  std::uint64_t rng_state_;
  std::size_t next_creative_ = 0;
  AdId next_id_ = 1;
  std::vector<Ad> ads_;
  std::optional<Showing> showing_;
  std::vector<std::function<void()>> pending_;
};

[[nodiscard]] const char* to_string(HouseAds::PanelKind kind);

}  // namespace tr
