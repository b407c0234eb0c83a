#include "garage/BrushPaint.h"

namespace tr {

Ref<Texture> BrushPaint::paintedTexture;

void BrushPaint::describe(Describe<BrushPaint>& d) { d.name("BrushPaint"); }

}  // namespace tr
