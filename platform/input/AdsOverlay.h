#pragma once

#include <string>

#include "platform/ads/HouseAds.h"
#include "platform/render/Rect.h"

namespace tr {

// Where the parts of the house-ads service's full-screen panel go on a screen
// (pixels from the bottom-left corner): a dimmed backdrop over everything, a card
// with the creative's icon, headline, advertiser and call to action, the count-down
// line, and the close (skip) button in the card's top-right corner.
struct AdsPanelLayout {
  Rect backdrop;
  Rect card;
  Rect icon;
  Rect headline;
  Rect advertiser;
  Rect action;
  Rect status;  // "Reward in 3 s", "Skip in 2 s", "Test ad"...
  Rect close;
  bool close_shown = false;
  std::string status_text;
  std::string close_label;
};

[[nodiscard]] AdsPanelLayout layout_ads_panel(const HouseAds::Panel& panel, const Vec2& screen);
// The banner strip along the top or bottom edge.
[[nodiscard]] Rect banner_rect(HouseAds::BannerPosition position, const Vec2& screen);
// The call-to-action button at the strip's right end.
[[nodiscard]] Rect banner_action_rect(const Rect& strip);

// The player's side of the house ads on the desktop: pointer presses on the showing
// panel or the banner go to them and not to the game beneath, and a press released
// on the panel's close button closes (skips) it, as the close button of an ad does; one
// released on the call-to-action button (the panel's or a banner's) opens the page the
// ad advertises, and the panel closes.
class AdsOverlay {
 public:
  // True when the press landed on an ad (and so is not the game's).
  bool pointer_down(HouseAds& ads, const Vec2& position, const Vec2& screen);
  // True when the release belongs to a press the overlay took.
  bool pointer_up(HouseAds& ads, const Vec2& position, const Vec2& screen);
  // The press the overlay holds, for the pressed look of the close button.
  [[nodiscard]] bool close_held() const { return close_held_; }
  // The same for the call-to-action button of the panel (banner 0) or of a banner.
  [[nodiscard]] bool action_held(HouseAds::AdId banner = 0) const { return action_held_ && action_banner_ == banner; }

 private:
  bool holding_ = false;
  bool close_held_ = false;
  bool action_held_ = false;
  HouseAds::AdId action_banner_ = 0;
};

}  // namespace tr
