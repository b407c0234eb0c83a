#pragma once

#include "platform/core/Reflection.h"

namespace tr {

// Turns its object slowly about its own up axis, a little every frame (a wind vane, a
// fan, a sign on a pole).
class wind_rot final : public ComponentOf<wind_rot> {
 public:
  static void describe(Describe<wind_rot>& d);

  void on_frame() override;
};

}  // namespace tr
