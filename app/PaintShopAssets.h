#pragma once

#include "platform/core/Runtime.h"

namespace tr {

// What the brush painter's scene draws with, made in code: three brush stamps
// ("Brush0" a soft round brush, "Brush1" a hard round one, "Brush2" a star), the
// preview projector's material ("BrushPreview") and the colour picker's two pictures
// as sprites ("PickerHue", the hue bar read exactly as the painter reads it, and
// "PickerSquare", the saturation/brightness square for a red hue).
void add_paint_shop_assets(AssetLibrary& assets);

}  // namespace tr
