#pragma once

#include "platform/core/Reflection.h"
#include "platform/render/Texture.h"

namespace tr {

// Paints the vehicle body with a brush in the garage.
class BrushPaint final : public ComponentOf<BrushPaint> {
 public:
  static void describe(Describe<BrushPaint>& d);

  // A texture handed over by another screen before the painter's scene starts, for the
  // painter to put on the body when it starts; empty: the body keeps its own texture.
  // A weak reference: it reads empty once the texture has been freed.
  static Ref<Texture> paintedTexture;
};

}  // namespace tr
