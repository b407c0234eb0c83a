#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"

namespace tr {

// The five-star rating dialog. A tapped star lights the row up to it and sets the
// rating; submit sends four and five stars to the game's store page and answers one to
// three stars (or none) with a thank-you panel for two seconds. Either way the dialog
// closes and the main menu stops offering it.
class RateUsScript final : public ComponentOf<RateUsScript> {
 public:
  static void describe(Describe<RateUsScript>& d);

  static constexpr std::int32_t kStarCount = 5;
  // Ratings above this (0-based star index) go to the store page.
  static constexpr std::int32_t kHighestLowRating = 2;
  static constexpr double kSubmittedPanelSeconds = 2.0;

  Ref<Sprite> Empty;
  Ref<Sprite> Filled;
  Ref<SceneObject> Rate_UsPanel;
  Ref<SceneObject> RatingSubmittedPanel;
  // The five star buttons, left to right, each with an Image.
  std::vector<Ref<Button>> Stars;
  // The rating as a 0-based star index (0 = one star); 0 until a star is tapped.
  std::int32_t Count = 0;

  void on_start() override;

  void StarFunction(std::int32_t index);
  void SubmitButton();
  void SetAllStarsToEmpty();
  void ShowRatingSubmittedPanel();

 private:
  // Shows one star with `sprite`; a star the scene left out or without an image is
  // skipped (logged once per star at start).
  void set_star(std::size_t star, const Ref<Sprite>& sprite) const;
  void close_dialog() const;
  Routine submitted_panel(std::uint64_t showing);

  // Counts the thank-you panel's showings, so that only the latest one hides it.
  std::uint64_t submitted_showings_ = 0;
};

}  // namespace tr
