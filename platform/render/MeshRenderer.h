#pragma once

#include "platform/core/Reflection.h"
#include "platform/render/Material.h"

namespace tr {

// The shapes the runtime draws. Each is a unit shape centred on its object's origin
// and sized by the object's scale:
//   Box       1 × 1 × 1 cube;
//   Cylinder  radius 0.5, height 1 along Y;
//   Sphere    radius 0.5;
//   Plane     1 × 1 square in the XZ plane, facing +Y;
//   Wedge     a ramp: a 1 × 1 base, height 0 at the back (-Z) rising to 1 at the front (+Z);
//   AtlasBox  the Box, with each face in a cell of its own of the texture (a grid of 3
//             across and 2 up: +X, -X, +Y along the bottom row, -Y, +Z, -Z along the
//             top), so every texel shows one spot of the surface: for what is painted
//             on (the brush painter's body), where the Box's faces would all share
//             the whole texture.
enum class PrimitiveMesh { Box = 0, Cylinder = 1, Sphere = 2, Plane = 3, Wedge = 4, AtlasBox = 5 };

// An axis-aligned box in world space.
struct Bounds {
  Vec3 min{0.0F};
  Vec3 max{0.0F};
  [[nodiscard]] Vec3 center() const { return (min + max) * 0.5F; }
  [[nodiscard]] Vec3 size() const { return max - min; }
};

// The local bounds of a primitive's unit shape.
[[nodiscard]] Bounds primitive_bounds(PrimitiveMesh mesh);

// Draws one primitive shape of its object with a shared material.
class MeshRenderer final : public ComponentOf<MeshRenderer> {
 public:
  static void describe(Describe<MeshRenderer>& d);

  // Visible, enabled, on an active object and with a material: the renderer draws it.
  [[nodiscard]] bool drawn() const;
  // The shape's bounds in world space (object position, rotation and scale applied).
  [[nodiscard]] Bounds world_bounds() const;

  PrimitiveMesh mesh = PrimitiveMesh::Box;
  Ref<Material> material;
  bool visible = true;
  bool cast_shadows = true;
  bool receive_shadows = true;
};

}  // namespace tr
