#pragma once

#include "platform/core/Runtime.h"

namespace tr {

// The vehicle body's looks, drawn in code as whole body textures: the plain paint the
// body starts with ("BodyPlain"), five colours ("BodyBlack", "BodyGreen",
// "BodyOrange", "BodyWhite", "BodyYellow") and five stickers ("BodySticker0" racing
// stripes, "BodySticker1" flames, "BodySticker2" camouflage, "BodySticker3" a race
// number, "BodySticker4" the game's badge), each also as a sprite for the garage's
// swatch buttons, named "Swatch" and the look ("SwatchBlack", "SwatchSticker0").
void add_body_looks(AssetLibrary& assets);

}  // namespace tr
