#include "services/CrossPromo.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "services/CrossPromoInterstitial.h"

namespace tr {

Instance<CrossPromo> CrossPromo::instance;

void CrossPromo::describe(Describe<CrossPromo>& d) {
  d.name("CrossPromo");
  d.handler("Interstitial", &CrossPromo::Interstitial);
}

void CrossPromo::on_start() {
  // The menu holding the hook is built again on every return to it, and its buttons
  // point at the new hook: the new one takes over and the one kept from an earlier
  // visit goes, so the survivors keep one hook however often the menu is shown.
  CrossPromo* earlier = instance.get();
  if (earlier != nullptr && earlier != this && !earlier->destroyed()) {
    Runtime::current().destroy(earlier->object());
  }
  instance = this;
  object().mark_survivor();
}

void CrossPromo::Interstitial() {
  if (CrossPromoInterstitial* service = CrossPromoInterstitial::instance.get()) {
    service->ShowAsInterstitial();
  } else {
    report_error("CrossPromo", "the game runs no cross-promotion interstitial");
  }
}

}  // namespace tr
