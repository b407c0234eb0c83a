#pragma once

#include <cstddef>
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

inline constexpr std::size_t kPrimitiveMeshCount = 6;

// How finely the round shapes (cylinder, sphere) are cut. Coarse keeps their outline
// within a few percent of the radius with about a fifth of the triangles: for what is
// small on screen, and for shadow casters, whose outline is all the map records. The
// other shapes are the same at both levels.
enum class MeshDetail { Full, Coarse };

// Built once per shape and level, and kept.
[[nodiscard]] const MeshData& primitive_mesh_data(PrimitiveMesh mesh, MeshDetail detail = MeshDetail::Full);

}  // namespace tr
