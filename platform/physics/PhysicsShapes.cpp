/*
 * Checks collider descriptions, builds their engine shapes and measures them. A refused
 * description yields null and a message, which the caller reports. Sizes are converted on the way,
 * since the engine wants half extents for boxes and cylinders and a capsule height without its
 * caps. A mesh is copied into a separate data block that the shape keeps pointing at, so the two
 * have to live equally long. The overlap test works on finished convex shapes and takes their
 * margins into account.
 */
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "platform/physics/PhysicsWorldImpl.h"

// The engine shapes of colliders: checked, built and measured.

namespace tr {

using namespace physics_world;  // NOLINT(google-build-using-namespace): this file is the world's own

namespace {

// An upper limit; thin shapes get less.
constexpr btScalar kSolidMargin = btScalar(0.04);
constexpr double kPi = 3.14159265358979323846;

}  // namespace

// Serves as the weight when a body's centre of mass is averaged, so only the ratios between
// colliders matter. A mesh counts as 0.
double physics_world::shape_volume(const Shape& shape) {
  return std::visit(
      [](const auto& s) -> double {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, BoxShape>) {
          // Half extents are doubled on three axes, hence 8: 0.5, 1 and 2 give a volume of 8.
          return 8.0 * double(s.half_extents.x) * double(s.half_extents.y) * double(s.half_extents.z);
        } else if constexpr (std::is_same_v<T, SphereShape>) {
          return 4.0 / 3.0 * kPi * std::pow(double(s.radius), 3.0);
        } else if constexpr (std::is_same_v<T, CapsuleShape>) {
          const double r = s.radius;
          // The height includes both round caps. Radius 0.5 and height 2 leave a cylinder of 1; at
          // height 0.8 nothing is left and the capsule is measured as a ball.
          const double cylinder = std::max(0.0, double(s.height) - 2.0 * r);
          return kPi * r * r * cylinder + 4.0 / 3.0 * kPi * r * r * r;
        } else if constexpr (std::is_same_v<T, CylinderShape>) {
          return kPi * double(s.radius) * double(s.radius) * double(s.height);
        } else {
          return 0.0;
        }
      },
      shape);
}

// Builds the engine shape of a collider, or returns null with `error` set.
std::unique_ptr<btCollisionShape> physics_world::make_shape(const Shape& shape, bool trigger,
                                                            std::unique_ptr<MeshData>& mesh, std::string& error) {
  if (const auto* box = std::get_if<BoxShape>(&shape)) {
    const glm::vec3& h = box->half_extents;
    if (!is_finite(h) || h.x <= 0.0F || h.y <= 0.0F || h.z <= 0.0F) {
      error = "box half extents must be positive";
      return nullptr;
    }
    auto result = std::make_unique<btBoxShape>(to_bt(h));
    // Triggers keep sharp corners; solids get the engine's usual rounding, never more
    // than a quarter of their thinnest side.
    const btScalar smallest = btScalar(std::min({h.x, h.y, h.z}));
    // A thinnest half extent of 0.1 gives 0.025, while 0.5 would give 0.125 and is held to 0.04.
    // The engine shrinks the box's core to match, so its outer size does not change.
    result->setMargin(trigger ? btScalar(0) : std::min(kSolidMargin, smallest * btScalar(0.25)));
    return result;
  }
  if (const auto* sphere = std::get_if<SphereShape>(&shape)) {
    if (!std::isfinite(sphere->radius) || sphere->radius <= 0.0F) {
      error = "sphere radius must be positive";
      return nullptr;
    }
    return std::make_unique<btSphereShape>(btScalar(sphere->radius));
  }
  if (const auto* capsule = std::get_if<CapsuleShape>(&shape)) {
    if (!std::isfinite(capsule->radius) || capsule->radius <= 0.0F || !std::isfinite(capsule->height)) {
      error = "capsule radius must be positive and its height finite";
      return nullptr;
    }
    // The engine adds the caps itself. A height under twice the radius, even a negative one,
    // becomes a plain ball instead of an error.
    const float cylinder = std::max(0.0F, capsule->height - 2.0F * capsule->radius);
    return std::make_unique<btCapsuleShape>(btScalar(capsule->radius), btScalar(cylinder));
  }
  if (const auto* cylinder = std::get_if<CylinderShape>(&shape)) {
    if (!std::isfinite(cylinder->radius) || cylinder->radius <= 0.0F || !std::isfinite(cylinder->height) ||
        cylinder->height <= 0.0F) {
      error = "cylinder radius and height must be positive";
      return nullptr;
    }
    // The engine's cylinder stands along Y, so a height of 1.8 goes in as 0.9 in the middle.
    const btVector3 half(btScalar(cylinder->radius), btScalar(cylinder->height * 0.5F), btScalar(cylinder->radius));
    auto result = std::make_unique<btCylinderShape>(half);
    const btScalar smallest = std::min(half.x(), half.y());
    result->setMargin(trigger ? btScalar(0) : std::min(kSolidMargin, smallest * btScalar(0.25)));
    return result;
  }
  // The only alternative left is a mesh, since each other shape has returned by now.
  const auto& source = std::get<MeshShape>(shape);
  if (trigger) {
    error = "a trigger cannot be a triangle mesh";
    return nullptr;
  }
  if (source.vertices.empty() || source.indices.empty() || source.indices.size() % 3 != 0) {
    error = "a triangle mesh needs vertices and a whole number of index triples";
    return nullptr;
  }
  // The engine counts in int, so larger sizes would not survive the casts below.
  if (source.indices.size() > std::size_t(std::numeric_limits<int>::max()) ||
      source.vertices.size() > std::size_t(std::numeric_limits<int>::max())) {
    error = "triangle mesh too large";
    return nullptr;
  }
  for (const std::uint32_t index : source.indices) {
    // The engine looks vertices up without a range check, so a bad index would read past the
    // array.
    if (index >= source.vertices.size()) {
      error = "triangle mesh index " + std::to_string(index) + " is past its " +
              std::to_string(source.vertices.size()) + " vertices";
      return nullptr;
    }
  }
  for (const glm::vec3& v : source.vertices) {
    if (!is_finite(v)) {
      error = "triangle mesh has a non-finite vertex";
      return nullptr;
    }
  }
  mesh = std::make_unique<MeshData>();
  mesh->vertices.reserve(source.vertices.size() * 3);
  for (const glm::vec3& v : source.vertices) {
    mesh->vertices.push_back(btScalar(v.x));
    mesh->vertices.push_back(btScalar(v.y));
    mesh->vertices.push_back(btScalar(v.z));
  }
  mesh->indices.assign(source.indices.begin(), source.indices.end());
  // This descriptor copies nothing; it stores raw addresses, so both arrays are filled first and
  // must not grow afterwards.
  btIndexedMesh part;
  part.m_numTriangles = int(mesh->indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
  // Strides are in bytes from one triangle or vertex to the next: 12 for three four-byte indices.
  part.m_triangleIndexStride = int(3 * sizeof(int));
  part.m_numVertices = int(source.vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
  part.m_vertexStride = int(3 * sizeof(btScalar));
  part.m_indexType = PHY_INTEGER;
  // Must match the width of btScalar, or the coordinates would be misread.
  part.m_vertexType = std::is_same_v<btScalar, double> ? PHY_DOUBLE : PHY_FLOAT;
  mesh->array.addIndexedMesh(part, PHY_INTEGER);
  // The shape refers to mesh->array, so the caller has to keep mesh for as long as the shape. The
  // flags ask for a quantized tree and for it to be built now.
  return std::make_unique<btBvhTriangleMeshShape>(&mesh->array, true, true);
}

// True when two convex shapes overlap, from the engine's GJK on the shapes
// themselves (the distance is between the shapes' cores, which their margins
// round out).
bool physics_world::convex_overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                                   const btTransform& tb) {
  btGjkEpaSolver2::sResults result;
  const btVector3 guess = tb.getOrigin() - ta.getOrigin();
  if (btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess, result)) {
    // Two margins of 0.04 make cores 0.05 apart overlap and cores 0.1 apart not. For a sphere the
    // margin is its whole radius.
    return result.distance < a.getMargin() + b.getMargin();
  }
  // Distance also returns false when the solver fails; only true penetration counts as overlap.
  return result.status == btGjkEpaSolver2::sResults::Penetrating;
}

}  // namespace tr
