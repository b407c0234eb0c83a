/*
 * Computes where the ad panel and the banners lie on the screen, and turns a press and its release
 * into actions on the ads. The layout functions depend only on their arguments, so pointer_down()
 * and pointer_up() work the rectangles out afresh instead of storing them. Between the two calls
 * the overlay remembers only that it took the press and which button it hit. A button acts when
 * the press and the release both fall on it.
 */
#include "platform/input/AdsOverlay.h"

#include <algorithm>
#include <cmath>

namespace tr {

namespace {

// Rounds up, so 2.1 reads "3 s" and 0 shows only once the time is up. The small subtraction keeps
// a rounding error such as 3.0000001 from reading "4 s", and negative times count as 0.
std::string seconds_text(double seconds) {
  return std::to_string(static_cast<int>(std::ceil(std::max(0.0, seconds) - 1e-6))) + " s";
}

}  // namespace

AdsPanelLayout layout_ads_panel(const HouseAds::Panel& panel, const Vec2& screen) {
  AdsPanelLayout l;
  l.backdrop = Rect{0.0F, 0.0F, screen.x, screen.y};
  // The card keeps its proportions and fits the screen whatever its shape.
  const float unit = std::min(screen.x / 1280.0F, screen.y / 720.0F);
  // On a 1920 x 1080 screen `unit` is 1.5, so the card is 1140 x 690 with its lower-left corner at
  // (390, 195).
  const Vec2 size(760.0F * unit, 460.0F * unit);
  l.card = Rect{(screen.x - size.x) * 0.5F, (screen.y - size.y) * 0.5F, size.x, size.y};
  const float pad = 28.0F * unit;
  const float top = l.card.y + l.card.height;
  l.icon = Rect{l.card.x + pad, top - pad - 160.0F * unit, 160.0F * unit, 160.0F * unit};
  const float text_x = l.icon.x + l.icon.width + pad;
  const float text_w = l.card.x + l.card.width - pad - text_x;
  const float close = 56.0F * unit;
  // The headline keeps clear of the close button in the corner.
  l.headline = Rect{text_x, top - pad - 110.0F * unit, text_w - close * 0.6F, 110.0F * unit};
  l.advertiser = Rect{text_x, l.headline.y - 50.0F * unit, text_w, 44.0F * unit};
  l.action = Rect{l.card.x + (l.card.width - 360.0F * unit) * 0.5F, l.card.y + pad + 40.0F * unit, 360.0F * unit,
                  76.0F * unit};
  // At unit 1 this line covers 6 to 42 above the card's bottom edge and the action button starts
  // at 68, so the two stay apart.
  l.status = Rect{l.card.x + pad, l.card.y + 6.0F * unit, l.card.width - 2.0F * pad, 36.0F * unit};
  l.close = Rect{l.card.x + l.card.width - close - 10.0F * unit, top - close - 10.0F * unit, close, close};
  // The close rectangle is filled in even while the button is hidden, so hit tests must check this
  // flag too.
  l.close_shown = panel.can_close;
  l.close_label = "X";
  switch (panel.kind) {
    case HouseAds::PanelKind::Rewarded:
      l.status_text = panel.remaining > 0.0 ? "Reward in " + seconds_text(panel.remaining) : "Reward earned";
      break;
    case HouseAds::PanelKind::Video:
      l.status_text = panel.can_close ? "Video ends in " + seconds_text(panel.remaining)
                                      : "Skip in a moment, video ends in " + seconds_text(panel.remaining);
      if (panel.test_mode) {
        l.status_text = "Test video. " + l.status_text;
      }
      break;
    case HouseAds::PanelKind::Interstitial:
      l.status_text = "Advertisement";
      break;
    case HouseAds::PanelKind::None:
      break;
  }
  return l;
}

Rect banner_rect(HouseAds::BannerPosition position, const Vec2& screen) {
  const float unit = std::min(screen.x / 1280.0F, screen.y / 720.0F);
  const float width = std::min(screen.x, 728.0F * unit * 1.2F);
  const float height = 90.0F * unit * 0.8F;
  const float x = (screen.x - width) * 0.5F;
  // y grows upwards, so the top strip starts one strip height below the screen's upper edge.
  return position == HouseAds::BannerPosition::Top ? Rect{x, screen.y - height, width, height}
                                                   : Rect{x, 0.0F, width, height};
}

// The vertical margins are 1.5 pads each, which centres the button: a strip 72 high has a pad of
// 8.64, margins of 12.96 and a button 46.08 high.
Rect banner_action_rect(const Rect& strip) {
  const float pad = strip.height * 0.12F;
  const float width = strip.width * 0.24F;
  return Rect{strip.x + strip.width - width - pad, strip.y + pad * 1.5F, width, strip.height - 3.0F * pad};
}

bool AdsOverlay::pointer_down(HouseAds& ads, const Vec2& position, const Vec2& screen) {
  const HouseAds::Panel panel = ads.showing();
  action_held_ = false;
  action_banner_ = 0;
  // While a panel shows, a press anywhere is taken, even outside the card, and the banners are not
  // tested.
  if (panel.kind != HouseAds::PanelKind::None) {
    const AdsPanelLayout l = layout_ads_panel(panel, screen);
    holding_ = true;
    close_held_ = l.close_shown && l.close.contains(position);
    action_held_ = !close_held_ && l.action.contains(position);
    return true;
  }
  for (const HouseAds::Banner& banner : ads.banners()) {
    if (banner.visible && banner_rect(banner.position, screen).contains(position)) {
      holding_ = true;
      close_held_ = false;
      action_held_ = banner_action_rect(banner_rect(banner.position, screen)).contains(position);
      // A press on the strip beside its button is still taken, but with id 0 and no action held
      // its release opens nothing.
      action_banner_ = action_held_ ? banner.id : 0;
      return true;
    }
  }
  return false;
}

bool AdsOverlay::pointer_up(HouseAds& ads, const Vec2& position, const Vec2& screen) {
  if (!holding_) {
    return false;
  }
  holding_ = false;
  // The held state is copied and cleared before anything acts on it, so every path below leaves no
  // button held.
  const bool was_close = close_held_;
  const bool was_action = action_held_;
  const HouseAds::AdId banner_id = action_banner_;
  close_held_ = false;
  action_held_ = false;
  action_banner_ = 0;
  const HouseAds::Panel panel = ads.showing();
  // The panel may have changed since the press, so it is asked for again. A non-zero banner id
  // keeps a press begun on a banner's button from working a panel that has appeared meanwhile.
  if (panel.kind != HouseAds::PanelKind::None && banner_id == 0) {
    const AdsPanelLayout l = layout_ads_panel(panel, screen);
    if (was_close && l.close_shown && l.close.contains(position)) {
      (void)ads.close_showing();
    } else if (was_action && l.action.contains(position)) {
      (void)ads.open_showing_action();
    }
    return true;
  }
  if (was_action && banner_id != 0) {
    for (const HouseAds::Banner& banner : ads.banners()) {
      // The banner must still exist, be visible and have its button under the pointer at the
      // release.
      if (banner.id == banner_id && banner.visible &&
          banner_action_rect(banner_rect(banner.position, screen)).contains(position)) {
        ads.open_banner_action(banner.id);
      }
    }
  }
  return true;
}

}  // namespace tr
