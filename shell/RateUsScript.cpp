#include "shell/RateUsScript.h"

#include <algorithm>
#include <string>

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Image.h"

namespace tr {

void RateUsScript::describe(Describe<RateUsScript>& d) {
  d.name("RateUsScript");
  d.field("Empty", &RateUsScript::Empty);
  d.field("Filled", &RateUsScript::Filled);
  d.field("Rate_UsPanel", &RateUsScript::Rate_UsPanel);
  d.field("RatingSubmittedPanel", &RateUsScript::RatingSubmittedPanel);
  d.field("Stars", &RateUsScript::Stars);
  d.field("Count", &RateUsScript::Count);
  d.handler("StarFunction", &RateUsScript::StarFunction);
  d.handler("SubmitButton", &RateUsScript::SubmitButton);
  d.handler("SetAllStarsToEmpty", &RateUsScript::SetAllStarsToEmpty);
  d.handler("ShowRatingSubmittedPanel", &RateUsScript::ShowRatingSubmittedPanel);
}

void RateUsScript::on_start() {
  const std::string where = "RateUsScript on " + object().name();
  if (Stars.size() < static_cast<std::size_t>(kStarCount)) {
    report_error(where, "Stars lists ", Stars.size(), " buttons, ", kStarCount,
                 " are needed; the missing stars stay dark");
  }
  for (std::size_t i = 0; i < Stars.size(); ++i) {
    if (!Stars[i]) {
      report_error(where, "Stars[", i, "] is not set in the scene");
    } else if (Stars[i]->object().get_component<Image>() == nullptr) {
      report_error(where, "star ", Stars[i]->object().name(), " has no Image to light");
    }
  }
  SetAllStarsToEmpty();
}

void RateUsScript::set_star(std::size_t star, const Ref<Sprite>& sprite) const {
  if (star >= Stars.size() || !Stars[star]) {
    return;
  }
  if (Image* image = Stars[star]->object().get_component<Image>()) {
    image->sprite = sprite;
  }
}

void RateUsScript::SetAllStarsToEmpty() {
  Count = 0;
  for (std::size_t i = 0; i < Stars.size(); ++i) {
    set_star(i, Empty);
  }
}

void RateUsScript::StarFunction(std::int32_t index) {
  if (index < 0 || index >= kStarCount) {
    return;
  }
  Count = index;
  // Stars above the tapped one keep their look; a scene that wants the row redrawn
  // clears it first. A row shorter than five lights what it has.
  const std::size_t last = std::min(static_cast<std::size_t>(index) + 1, Stars.size());
  for (std::size_t i = 0; i < last; ++i) {
    set_star(i, Filled);
  }
}

void RateUsScript::close_dialog() const {
  if (Rate_UsPanel) {
    Rate_UsPanel->set_active(false);
  } else {
    report_error({"RateUsScript", object().name()}, "Rate_UsPanel is not set in the scene");
  }
}

void RateUsScript::SubmitButton() {
  Runtime& runtime = Runtime::current();
  // A submitted rating answers the main menu's prompt, whichever way it went.
  runtime.store().set_int("RatingComplete", 1);
  if (Count <= kHighestLowRating) {
    ShowRatingSubmittedPanel();
    return;
  }
  close_dialog();
  const BuildSettings& build = runtime.build_settings();
  runtime.host().open_address(build.app_details_address(build.application_id));
}

void RateUsScript::ShowRatingSubmittedPanel() {
  close_dialog();
  // The routine belongs to this component, which usually sits on the dialog just
  // closed: a deactivated owner keeps its routines running.
  start_routine(submitted_panel(++submitted_showings_));
}

Routine RateUsScript::submitted_panel(std::uint64_t showing) {
  if (!RatingSubmittedPanel) {
    report_error({"RateUsScript", object().name()}, "RatingSubmittedPanel is not set in the scene");
    co_return;
  }
  RatingSubmittedPanel->set_active(true);
  co_await wait_seconds(kSubmittedPanelSeconds);
  // A later showing keeps the panel up for its own two seconds.
  if (showing == submitted_showings_ && RatingSubmittedPanel) {
    RatingSubmittedPanel->set_active(false);
  }
}

}  // namespace tr
