/*
 * Plays the part of an ad network inside the game, showing the game's own offers. A request or
 * placement gets a ready time and a drawn fill as it is made, and end_frame settles it once the
 * clock gets there. The mobile and video faces share the clock, the fill draws, the creatives and
 * one slot, showing_, so at most one full-screen panel is up at a time; banners are outside it.
 * Callbacks are not called on the spot: notify queues them and end_frame runs them, then drops the
 * finished ads.
 */
#include "platform/ads/HouseAds.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace tr {

namespace {

// Frame durations summed in binary land a hair short of round delays.
constexpr double kDue = 1e-9;

// The house catalogue: the game's own offers.
const std::array<HouseAds::Creative, 4>& catalogue() {
  static const std::array<HouseAds::Creative, 4> kCatalogue{{
      {"HouseAdIconTruck", "HouseAdChoices", "Bigger trucks are waiting in the garage", "Trash Route Garage",
       "Open Garage"},
      {"HouseAdIconCity", "HouseAdChoices", "New routes across the city every week", "Trash Route", "Drive Now"},
      {"HouseAdIconPaint", "HouseAdChoices", "Paint your truck with stickers and colours", "Trash Route Paint Shop",
       "Customise"},
      {"HouseAdIconCoins", "HouseAdChoices", "Finish a level, earn 300 cash", "Trash Route", "Play"},
  }};
  return kCatalogue;
}

const char* kind_name(int kind) {
  static const std::array<const char*, 4> kNames{"banner", "interstitial", "rewarded", "native"};
  // Indexed by the Kind's number, so the names must stay in the order of its enumerators.
  return kNames[static_cast<std::size_t>(kind)];
}

void say(const std::string& line) { log_info("house ads: " + line); }

std::string ad_name(int kind, HouseAds::AdId id) { return std::string(kind_name(kind)) + " #" + std::to_string(id); }

}  // namespace

const char* to_string(HouseAds::PanelKind kind) {
  switch (kind) {
    case HouseAds::PanelKind::None:
      return "none";
    case HouseAds::PanelKind::Interstitial:
      return "interstitial";
    case HouseAds::PanelKind::Rewarded:
      return "rewarded";
    case HouseAds::PanelKind::Video:
      return "video";
  }
  return "none";
}

// ---------------------------------------------------------------------------------
// Native ads.

void HouseAds::NativeAd::register_object(NativeAsset part, SceneObject* object) {
  registered_[static_cast<std::size_t>(part)] = object;
}

SceneObject* HouseAds::NativeAd::registered_object(NativeAsset part) const {
  return registered_[static_cast<std::size_t>(part)].get();
}

// ---------------------------------------------------------------------------------
// The service.

HouseAds::HouseAds() : HouseAds(Settings{}) {}

// The given delay and fill rate go through the setters to be brought into range. The clock is
// taken from a running Runtime, so that requests made before the first frame are timed from the
// present moment.
HouseAds::HouseAds(Settings settings) : settings_(std::move(settings)), rng_state_(settings_.seed) {
  set_load_delay(settings_.load_delay);
  set_fill_rate(settings_.fill_rate);
  if (Runtime::has_current()) {
    clock_ = Runtime::current().time().unscaled_time;
  }
}

void HouseAds::set_load_delay(double seconds) { settings_.load_delay = std::max(0.0, seconds); }

// 0 fills no request and 1 fills every one, because a draw is at least 0 and less than 1.
void HouseAds::set_fill_rate(double share) { settings_.fill_rate = std::clamp(share, 0.0, 1.0); }

bool HouseAds::draw_fill() {
  // splitmix64: the same seed gives the same fills on every run.
  std::uint64_t z = (rng_state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
  z ^= z >> 31U;
  // The top 53 bits, as many as a double holds exactly, scaled to 0 up to but not including 1. At
  // a fill rate of 0.25 a draw of 0.2 is filled and one of 0.25 is not.
  const double draw = static_cast<double>(z >> 11U) * 0x1.0p-53;
  return draw < settings_.fill_rate;
}

const HouseAds::Creative& HouseAds::next_creative() {
  const auto& all = catalogue();
  // The counter goes round the catalogue: with four offers the fifth call gets the first again.
  // Requests take a creative even when they will not be filled, and each video shown takes one
  // too.
  const Creative& c = all[next_creative_ % all.size()];
  ++next_creative_;
  return c;
}

void HouseAds::notify(std::function<void()> notification) { pending_.push_back(std::move(notification)); }

HouseAds::AdId HouseAds::add_request(Kind kind, std::string unit) {
  Ad ad;
  ad.id = next_id_++;
  ad.kind = kind;
  ad.unit = std::move(unit);
  // Delay and fill are fixed here; changing the settings later affects new requests and not this
  // one. At clock 12 with a delay of 1.5 it settles once the clock reaches 13.5.
  ad.ready_at = clock_ + settings_.load_delay;
  ad.fill = draw_fill();
  ad.creative = next_creative();
  say("request " + ad_name(static_cast<int>(kind), ad.id) + " unit " + ad.unit);
  ads_.push_back(std::move(ad));
  return ads_.back().id;
}

HouseAds::Ad* HouseAds::find(AdId id) {
  auto it = std::find_if(ads_.begin(), ads_.end(), [id](const Ad& ad) { return ad.id == id; });
  return it != ads_.end() ? &*it : nullptr;
}

const HouseAds::Ad* HouseAds::find(AdId id) const {
  auto it = std::find_if(ads_.begin(), ads_.end(), [id](const Ad& ad) { return ad.id == id; });
  return it != ads_.end() ? &*it : nullptr;
}

void HouseAds::begin_frame(Runtime& runtime) { clock_ = runtime.time().unscaled_time; }

void HouseAds::end_frame(Runtime& runtime) {
  clock_ = runtime.time().unscaled_time;
  for (auto& ad : ads_) {
    // The small margin counts a clock of 0.9999999999 as having reached 1, which keeps rounding
    // from holding an ad back for a frame.
    if (ad.state != State::Loading || clock_ + kDue < ad.ready_at) {
      continue;
    }
    const std::string name = ad_name(static_cast<int>(ad.kind), ad.id);
    if (!ad.fill) {
      ad.state = State::NoFill;
      say(name + " not filled");
      if (ad.failed) {
        // The callback and id are copied into the closure, so it does not depend on the ad's
        // entry, which is erased at the end of this frame.
        notify([cb = ad.failed, id = ad.id] { cb(id); });
      }
      continue;
    }
    ad.state = State::Loaded;
    say(name + " loaded");
    if (ad.kind == Kind::Native) {
      ad.state = State::Done;  // handed over: the caller owns the ad from here
      if (ad.native_loaded) {
        auto native = std::make_shared<NativeAd>(ad.id, ad.unit, ad.creative);
        notify([cb = ad.native_loaded, native] { cb(native); });
      }
    } else if (ad.loaded) {
      notify([cb = ad.loaded, id = ad.id] { cb(id); });
    }
  }
  for (auto& p : video_.placements_) {
    if (p.state != Video::State::Loading || clock_ + kDue < p.ready_at) {
      continue;
    }
    // Placements have no load callback; is_ready is how a caller learns of the change. Calling
    // initialize again retries one that was not filled.
    p.state = p.fill ? Video::State::Ready : Video::State::NoFill;
    say("video placement " + p.name + (p.fill ? " ready" : " not filled"));
  }
  // An end time of 0 marks a panel without a count-down, which stays until it is closed or its
  // action opened. As this comes before the delivery below, the panel's callbacks go out in the
  // same frame.
  if (showing_ && showing_->ends_at > 0.0 && clock_ + kDue >= showing_->ends_at) {
    end_panel(true);
  }
  // Callbacks may request or show ads: they see a consistent service, and what they
  // cause is delivered on a later frame.
  auto due = std::move(pending_);
  // Callbacks add to this emptied queue while due is being walked, so the walk is not disturbed.
  pending_.clear();
  for (auto& notification : due) {
    notification();
  }
  // Last, so that ads ended by the callbacks just run go as well. Loaded banners stay until they
  // are destroyed.
  std::erase_if(ads_, [](const Ad& ad) { return ad.state == State::Done || ad.state == State::NoFill; });
}

HouseAds::Panel HouseAds::showing() const {
  Panel panel;
  if (!showing_) {
    return panel;
  }
  panel.kind = showing_->kind;
  panel.id = showing_->id;
  panel.creative = showing_->creative;
  panel.test_mode = showing_->kind == PanelKind::Video && video_.test_mode_;
  panel.remaining = showing_->ends_at > 0.0 ? std::max(0.0, showing_->ends_at - clock_) : 0.0;
  // The same test as close_showing makes, so a panel reported as closable can be closed.
  panel.can_close = clock_ + kDue >= showing_->skip_at;
  if (showing_->kind == PanelKind::Video) {
    panel.unit = showing_->placement;
  } else if (const Ad* ad = find(showing_->id)) {
    panel.unit = ad->unit;
  }
  return panel;
}

std::vector<HouseAds::Banner> HouseAds::banners() const {
  std::vector<Banner> out;
  for (const auto& ad : ads_) {
    if (ad.kind == Kind::Banner) {
      out.push_back(Banner{ad.id, ad.unit, ad.position, ad.state == State::Loaded, ad.visible, ad.creative});
    }
  }
  return out;
}

bool HouseAds::banner_visible() const {
  return std::any_of(ads_.begin(), ads_.end(), [](const Ad& ad) { return ad.kind == Kind::Banner && ad.visible; });
}

HouseAds::BannerPosition HouseAds::banner_position() const {
  // Newest first, so the latest visible banner's position wins. With none visible the answer is
  // Bottom; banner_visible tells the two cases apart.
  for (auto it = ads_.rbegin(); it != ads_.rend(); ++it) {
    if (it->kind == Kind::Banner && it->visible) {
      return it->position;
    }
  }
  return BannerPosition::Bottom;
}

void HouseAds::end_panel(bool completed) {
  // Needs a panel to be showing. The slot is moved out and cleared first, so it is already free
  // when the result is worked out.
  Showing shown = std::move(*showing_);
  showing_.reset();
  switch (shown.kind) {
    case PanelKind::None:
      break;
    case PanelKind::Interstitial:
    case PanelKind::Rewarded: {
      Ad* ad = find(shown.id);
      if (ad == nullptr) {
        break;
      }
      ad->state = State::Done;
      const std::string name = ad_name(static_cast<int>(ad->kind), ad->id);
      if (shown.kind == PanelKind::Rewarded && completed) {
        say(name + " reward " + std::to_string(settings_.reward.amount) + " " + settings_.reward.type);
        if (ad->earned) {
          // Queued ahead of closed, so a caller learns of the reward before the panel's end.
          notify([cb = ad->earned, id = ad->id, reward = settings_.reward] { cb(id, reward); });
        }
      } else if (shown.kind == PanelKind::Rewarded) {
        say(name + " closed before the count-down ended: no reward");
      }
      say(name + " closed");
      if (ad->closed) {
        notify([cb = ad->closed, id = ad->id] { cb(id); });
      }
      break;
    }
    case PanelKind::Video: {
      const VideoResult result = completed ? VideoResult::Finished : VideoResult::Skipped;
      say("video placement " + shown.placement + (completed ? " finished" : " skipped"));
      for (auto& p : video_.placements_) {
        if (p.name == shown.placement) {
          // Ending a showing, watched to the end or not, starts loading the placement's next video
          // with a new fill draw.
          video_.load(p);
        }
      }
      if (shown.on_result) {
        notify([cb = std::move(shown.on_result), placement = shown.placement, result] { cb(placement, result); });
      }
      break;
    }
  }
}

bool HouseAds::close_showing() {
  if (!showing_) {
    say("close: no ad is showing");
    return false;
  }
  // At clock 103 with a skip_at of 105 the close is refused, with 2 seconds still to wait.
  if (clock_ + kDue < showing_->skip_at) {
    say("close: the video cannot be skipped for another " + std::to_string(showing_->skip_at - clock_) + " s");
    return false;
  }
  // Counts as not completed: a rewarded ad gives no reward and a video reports Skipped.
  end_panel(false);
  return true;
}

bool HouseAds::finish_showing_reward() {
  // Interstitials have no count-down to finish. For the other kinds this jumps to the same ending
  // as end_frame's, reward or Finished result included.
  if (!showing_ || showing_->kind == PanelKind::Interstitial) {
    say("finish: no count-down is showing");
    return false;
  }
  end_panel(true);
  return true;
}

std::string HouseAds::action_address() {
  if (!Runtime::has_current()) {
    return {};
  }
  const BuildSettings& build = Runtime::current().build_settings();
  return build.app_details_address(build.application_id);
}

namespace {

void open_action(const std::string& what) {
  const std::string address = HouseAds::action_address();
  say(what + " call to action: open " + address);
  if (Runtime::has_current() && !address.empty()) {
    Runtime::current().host().open_address(address);
  }
}

}  // namespace

bool HouseAds::open_showing_action() {
  if (!showing_) {
    say("call to action: no ad is showing");
    return false;
  }
  open_action(showing_->kind == PanelKind::Video
                  ? "video placement " + showing_->placement
                  : std::string(to_string(showing_->kind)) + " #" + std::to_string(showing_->id));
  // Opening the action ends the panel as not completed, so a rewarded ad pays nothing this way.
  // The label above is built first because end_panel clears showing_.
  end_panel(false);
  return true;
}

void HouseAds::open_banner_action(AdId banner) { open_action("banner #" + std::to_string(banner)); }

// ---------------------------------------------------------------------------------
// Mobile face.

void HouseAds::Mobile::initialize(std::function<void()> on_complete) {
  say("mobile ads initialise");
  if (on_complete) {
    ads_.notify(std::move(on_complete));
  }
}

void HouseAds::Mobile::initialize(const std::string& app_id) {
  app_id_ = app_id;
  say("mobile ads initialise with app " + app_id);
}

HouseAds::AdId HouseAds::Mobile::request_banner(std::string unit, BannerPosition position, AdCallback loaded,
                                                AdCallback failed) {
  const AdId id = ads_.add_request(Kind::Banner, std::move(unit));
  // The id was just added, so find succeeds. Filling in the callbacks after the request misses
  // none, even with no delay, since ads settle in end_frame.
  Ad& ad = *ads_.find(id);
  ad.position = position;
  ad.loaded = std::move(loaded);
  ad.failed = std::move(failed);
  return id;
}

bool HouseAds::Mobile::show_banner(AdId banner) {
  Ad* ad = ads_.find(banner);
  if (ad == nullptr || ad->kind != Kind::Banner) {
    say("show banner #" + std::to_string(banner) + ": no such banner");
    return false;
  }
  // An early call is not remembered: the caller has to show the banner again once it is loaded.
  if (ad->state != State::Loaded) {
    say("show banner #" + std::to_string(banner) + ": not loaded, nothing shown");
    return false;
  }
  ad->visible = true;
  say("show banner #" + std::to_string(banner) +
      (ad->position == BannerPosition::Top ? " at the top" : " at the bottom"));
  return true;
}

bool HouseAds::Mobile::destroy_banner(AdId banner) {
  Ad* ad = ads_.find(banner);
  if (ad == nullptr || ad->kind != Kind::Banner) {
    say("destroy banner #" + std::to_string(banner) + ": no such banner");
    return false;
  }
  ad->visible = false;
  // Done keeps a banner that is still loading from settling later, so neither of its callbacks
  // will be queued, and end_frame erases the entry.
  ad->state = State::Done;
  say("destroy banner #" + std::to_string(banner));
  return true;
}

HouseAds::AdId HouseAds::Mobile::request_interstitial(std::string unit, InterstitialListener listener) {
  const AdId id = ads_.add_request(Kind::Interstitial, std::move(unit));
  Ad& ad = *ads_.find(id);
  ad.loaded = std::move(listener.loaded);
  ad.closed = std::move(listener.closed);
  ad.failed = std::move(listener.failed);
  return id;
}

HouseAds::AdId HouseAds::Mobile::request_rewarded(std::string unit, RewardedListener listener) {
  const AdId id = ads_.add_request(Kind::Rewarded, std::move(unit));
  Ad& ad = *ads_.find(id);
  ad.loaded = std::move(listener.loaded);
  ad.closed = std::move(listener.closed);
  ad.earned = std::move(listener.earned);
  ad.failed = std::move(listener.failed);
  return id;
}

HouseAds::AdId HouseAds::Mobile::request_native(std::string unit, NativeCallback loaded, AdCallback failed) {
  const AdId id = ads_.add_request(Kind::Native, std::move(unit));
  Ad& ad = *ads_.find(id);
  ad.native_loaded = std::move(loaded);
  ad.failed = std::move(failed);
  return id;
}

bool HouseAds::Mobile::is_loaded(AdId ad) const {
  const Ad* found = ads_.find(ad);
  // False again once the ad is showing, and for a native ad throughout, since end_frame moves it
  // past Loaded before any callback runs.
  return found != nullptr && found->state == State::Loaded;
}

bool HouseAds::Mobile::show_interstitial(AdId interstitial) {
  return show_fullscreen(interstitial, PanelKind::Interstitial);
}

bool HouseAds::Mobile::show_rewarded(AdId rewarded) { return show_fullscreen(rewarded, PanelKind::Rewarded); }

bool HouseAds::Mobile::show_fullscreen(AdId id, PanelKind kind) {
  const Kind wanted = kind == PanelKind::Interstitial ? Kind::Interstitial : Kind::Rewarded;
  const std::string name = ad_name(static_cast<int>(wanted), id);
  Ad* ad = ads_.find(id);
  if (ad == nullptr || ad->kind != wanted) {
    say("show " + name + ": not requested or already closed, nothing shown");
    return false;
  }
  if (ad->state == State::Showing) {
    say("show " + name + ": already showing");
    return false;
  }
  if (ad->state != State::Loaded) {
    say("show " + name + ": not loaded, nothing shown");
    return false;
  }
  // The slot is shared with the video face, so a video on screen blocks this as well. The ad stays
  // loaded and can be shown later.
  if (ads_.showing_) {
    say("show " + name + ": another ad is showing, nothing shown");
    return false;
  }
  // From here the ad is used up: end_panel makes it Done, and another showing needs a new request.
  ad->state = State::Showing;
  Showing shown;
  shown.kind = kind;
  shown.id = id;
  shown.creative = ad->creative;
  if (kind == PanelKind::Rewarded) {
    // end_frame completes the ad when this time comes, which earns the reward.
    shown.ends_at = ads_.clock_ + ads_.settings_.reward_countdown;
  }
  ads_.showing_ = std::move(shown);
  say("show " + name);
  return true;
}

// ---------------------------------------------------------------------------------
// Video face.

void HouseAds::Video::initialize(std::string game_id, bool test_mode) {
  game_id_ = std::move(game_id);
  test_mode_ = test_mode;
  say("video ads initialise with game " + game_id_ + (test_mode ? " in test mode" : ""));
  // Calling again adds no second pair of placements; the loop below retries idle or unfilled ones
  // and leaves loading and ready ones alone.
  if (!initialized_) {
    initialized_ = true;
    placements_.push_back(Placement{ads_.settings_.default_placement});
    placements_.push_back(Placement{ads_.settings_.rewarded_placement});
  }
  for (auto& p : placements_) {
    if (p.state == State::Idle || p.state == State::NoFill) {
      load(p);
    }
  }
}

void HouseAds::Video::load(Placement& placement) {
  placement.state = State::Loading;
  placement.ready_at = ads_.clock_ + ads_.settings_.load_delay;
  placement.fill = ads_.draw_fill();
  say("video placement " + placement.name + " loading");
}

HouseAds::Video::Placement* HouseAds::Video::find(std::string_view name) {
  auto it = std::find_if(placements_.begin(), placements_.end(), [name](const Placement& p) { return p.name == name; });
  return it != placements_.end() ? &*it : nullptr;
}

const HouseAds::Video::Placement* HouseAds::Video::find(std::string_view name) const {
  auto it = std::find_if(placements_.begin(), placements_.end(), [name](const Placement& p) { return p.name == name; });
  return it != placements_.end() ? &*it : nullptr;
}

bool HouseAds::Video::is_ready() const { return is_ready(ads_.settings_.default_placement); }

bool HouseAds::Video::is_ready(std::string_view placement) const {
  const Placement* p = find(placement);
  // The placement on screen is not ready, even if initialize was called meanwhile and reloaded it.
  // Unknown names are not ready either.
  return p != nullptr && p->state == State::Ready && !(ads_.showing_ && ads_.showing_->placement == placement);
}

bool HouseAds::Video::show(VideoCallback on_result) {
  return show(ads_.settings_.default_placement, std::move(on_result));
}

bool HouseAds::Video::show(std::string_view placement, VideoCallback on_result) {
  const std::string name(placement);
  if (!is_ready(placement)) {
    say("show video placement " + name + ": not ready, nothing shown");
    return false;
  }
  if (ads_.showing_) {
    say("show video placement " + name + ": another ad is showing, nothing shown");
    return false;
  }
  // Used up until it is loaded again, which end_panel does. is_ready has already found the
  // placement, so the pointer is not null.
  find(placement)->state = State::Idle;
  Showing shown;
  shown.kind = PanelKind::Video;
  shown.placement = name;
  shown.creative = ads_.next_creative();
  shown.on_result = std::move(on_result);
  const bool rewarded = name == ads_.settings_.rewarded_placement;
  const Settings& s = ads_.settings_;
  // At clock 100, with a 15 s length and skipping after 5 s, an ordinary video ends at 115 and can
  // be closed from 105. A rewarded one can be closed at once, at the price of a Skipped result.
  shown.ends_at = ads_.clock_ + (rewarded ? s.rewarded_video_length : s.video_length);
  shown.skip_at = rewarded ? 0.0 : ads_.clock_ + s.video_skip_after;
  ads_.showing_ = std::move(shown);
  say("show video placement " + name + (test_mode_ ? " (test mode)" : ""));
  return true;
}

}  // namespace tr
