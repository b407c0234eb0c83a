#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// The hook through which a button (or any component) asks the cross-promotion
// interstitial to show the maker's other apps. It survives scene changes once the
// scene holding it has loaded; a newer copy (that scene loaded again) replaces it.
class CrossPromo final : public ComponentOf<CrossPromo> {
 public:
  static void describe(Describe<CrossPromo>& d);
  static Instance<CrossPromo> instance;

  void on_start() override;

  // Shows the promotion when the catalogue has an app to offer; nothing otherwise.
  void Interstitial();
};

}  // namespace tr
