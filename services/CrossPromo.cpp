#include "services/CrossPromo.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Log.h"
#include "services/CrossPromoInterstitial.h"

namespace tr {

Instance<CrossPromo> CrossPromo::instance;

void CrossPromo::describe(Describe<CrossPromo>& d) {
  d.name("CrossPromo");
  d.handler("Interstitial", &CrossPromo::Interstitial);
}

void CrossPromo::on_start() {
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
