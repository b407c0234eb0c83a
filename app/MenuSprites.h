#pragma once

#include "platform/core/Runtime.h"

namespace tr {

// Pictures of the menus and the on-screen controls, drawn in code: the rating stars,
// unlit ("StarEmpty", a grey star with a dark rim) and lit ("StarFilled", a golden
// one), and the steering wheel of the wheel control mode ("SteeringWheel": rim, three
// spokes and a hub, with a mark at the top so its turn shows).
void add_menu_sprites(AssetLibrary& assets);

}  // namespace tr
