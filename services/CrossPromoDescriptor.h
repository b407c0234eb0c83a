#pragma once

#include <cstdint>
#include <vector>

#include "services/AppItem.h"

namespace tr {

// The cross-promotion catalogue: its version and its apps in list order (an app's
// position is its index everywhere, icon file names included).
struct CrossPromoDescriptor {
  std::int32_t AppsCount = 0;
  std::int32_t Version = 0;
  std::vector<AppItem> Items;
};

}  // namespace tr
