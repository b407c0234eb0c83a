#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/MeshRenderer.h"

namespace tr {

// Triangles of a primitive shape, ready for upload: one position, normal and texture
// coordinate per vertex, three indices per triangle. Shapes are the unit shapes listed
// at PrimitiveMesh. Triangles facing a camera come out counter-clockwise on screen
// through that camera's view and projection matrices (platform/render/Camera.h), so
// the renderer can cull back faces with the usual counter-clockwise front face.
struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<std::uint32_t> indices;
};

// Built once per shape and kept.
[[nodiscard]] const MeshData& primitive_mesh_data(PrimitiveMesh mesh);

}  // namespace tr
