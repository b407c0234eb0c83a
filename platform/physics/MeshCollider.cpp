/*
 * Builds a triangle mesh from the collider's own vertices or, when it has none, from the mesh data
 * of the chosen primitive. Both ways copy the points with the object's scale multiplied in, so the
 * source data stays unchanged. A bad index or primitive is reported and gives no shape.
 */
#include "platform/physics/MeshCollider.h"

#include <string>

#include "platform/render/PrimitiveMeshes.h"

namespace tr {

namespace {

// The triangles' corners in the object's scaled frame.
std::vector<Vec3> scaled_points(const std::vector<Vec3>& points, const Vec3& scale) {
  std::vector<Vec3> scaled;
  scaled.reserve(points.size());
  for (const Vec3& p : points) {
    scaled.push_back(p * scale);
  }
  return scaled;
}

}  // namespace

void MeshCollider::describe(Describe<MeshCollider>& d) {
  d.name("MeshCollider");
  d.field("primitive", &MeshCollider::primitive);
  d.field("vertices", &MeshCollider::vertices);
  d.field("indices", &MeshCollider::indices);
}

std::optional<Shape> MeshCollider::make_shape(const Vec3& scale) const {
  MeshShape mesh;
  // Vertices win over `primitive`; without them `indices` is ignored too, and the primitive's own
  // are used.
  if (!vertices.empty()) {
    mesh.vertices = scaled_points(vertices, scale);
    mesh.indices.reserve(indices.size());
    for (const std::int32_t i : indices) {
      // Tested before the cast, which would turn -1 into 4294967295.
      if (i < 0) {
        return no_shape(message("negative index ", i, "; the mesh is left out"));
      }
      mesh.indices.push_back(static_cast<std::uint32_t>(i));
    }
  } else {
    const int kind = static_cast<int>(primitive);
    // The range relies on Box being the first enumerator and Wedge the last; a kind added after
    // Wedge is refused until this bound moves.
    if (kind < static_cast<int>(PrimitiveMesh::Box) || kind > static_cast<int>(PrimitiveMesh::Wedge)) {
      return no_shape(message("unknown primitive ", static_cast<int>(primitive), "; the mesh is left out"));
    }
    const MeshData& data = primitive_mesh_data(primitive);
    mesh.vertices = scaled_points(data.positions, scale);
    mesh.indices = data.indices;
  }
  // The world checks the triangles themselves (index range, whole triples) and says why
  // it refuses a mesh.
  return mesh;
}

}  // namespace tr
