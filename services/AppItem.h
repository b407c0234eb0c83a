#pragma once

#include <string>

namespace tr {

// One app of the cross-promotion catalogue, as its descriptor lists it.
struct AppItem {
  std::string AppTitle;  // kept, not shown
  std::string IconUrl;   // where its icon is fetched from
  std::string Id;        // its store identifier
};

}  // namespace tr
