#include "platform/physics/MeshCollider.h"

#include <string>

#include "platform/render/PrimitiveMeshes.h"

namespace tr {

void MeshCollider::describe(Describe<MeshCollider>& d) {
  d.name("MeshCollider");
  d.field("primitive", &MeshCollider::primitive);
  d.field("vertices", &MeshCollider::vertices);
  d.field("indices", &MeshCollider::indices);
}

std::optional<Shape> MeshCollider::make_shape(const Vec3& scale) const {
  MeshShape mesh;
  if (!vertices.empty()) {
    mesh.vertices.reserve(vertices.size());
    for (const Vec3& v : vertices) {
      mesh.vertices.push_back(v * scale);
    }
    mesh.indices.reserve(indices.size());
    for (const std::int32_t i : indices) {
      if (i < 0) {
        return no_shape(message("negative index ", i, "; the mesh is left out"));
      }
      mesh.indices.push_back(static_cast<std::uint32_t>(i));
    }
  } else {
    const int kind = static_cast<int>(primitive);
    if (kind < static_cast<int>(PrimitiveMesh::Box) || kind > static_cast<int>(PrimitiveMesh::Wedge)) {
      return no_shape(message("unknown primitive ", static_cast<int>(primitive), "; the mesh is left out"));
    }
    const MeshData& data = primitive_mesh_data(primitive);
    mesh.vertices.reserve(data.positions.size());
    for (const Vec3& v : data.positions) {
      mesh.vertices.push_back(v * scale);
    }
    mesh.indices = data.indices;
  }
  // The world checks the triangles themselves (index range, whole triples) and says why
  // it refuses a mesh.
  return mesh;
}

}  // namespace tr
