#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "platform/render/Camera.h"
#include "platform/render/PrimitiveMeshes.h"
#include "tests/support/NamedCases.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

struct Shape {
  const char* name;
  PrimitiveMesh mesh;
  MeshDetail detail;
  float volume;  // enclosed volume; 0 for the open plane
  float volume_tolerance;
};

// The volume of a unit-high prism with `sides` sides around a circle of radius 0.5.
constexpr float prism(int sides) {
  return static_cast<float>(sides) * 0.5F * 0.25F *
         std::sin(2.0F * std::numbers::pi_v<float> / static_cast<float>(sides));
}
constexpr float kBall = 4.0F / 3.0F * std::numbers::pi_v<float> * 0.125F;

// The cylinder is a 24-sided prism (12 when coarse, 8 far); the sphere is tessellated
// a little inside its radius.
const std::array<Shape, 11> kShapes{{
    {"box", PrimitiveMesh::Box, MeshDetail::Full, 1.0F, 1e-5F},
    {"cylinder", PrimitiveMesh::Cylinder, MeshDetail::Full, prism(24), 1e-4F},
    {"sphere", PrimitiveMesh::Sphere, MeshDetail::Full, kBall, 0.03F},
    {"plane", PrimitiveMesh::Plane, MeshDetail::Full, 0.0F, 1e-6F},
    {"wedge", PrimitiveMesh::Wedge, MeshDetail::Full, 0.5F, 1e-5F},
    {"coarse box", PrimitiveMesh::Box, MeshDetail::Coarse, 1.0F, 1e-5F},
    {"coarse cylinder", PrimitiveMesh::Cylinder, MeshDetail::Coarse, prism(12), 1e-4F},
    {"coarse sphere", PrimitiveMesh::Sphere, MeshDetail::Coarse, kBall, 0.09F},
    {"coarse wedge", PrimitiveMesh::Wedge, MeshDetail::Coarse, 0.5F, 1e-5F},
    {"far cylinder", PrimitiveMesh::Cylinder, MeshDetail::Far, prism(8), 1e-4F},
    {"far sphere", PrimitiveMesh::Sphere, MeshDetail::Far, kBall, 0.3F},
}};
TR_PRINT_CASE_BY_NAME(Shape)

struct PrimitiveMeshTest : ::testing::Test, TestRuntime {};

struct PrimitiveMeshShapeTest : PrimitiveMeshTest, ::testing::WithParamInterface<Shape> {};

TEST_P(PrimitiveMeshShapeTest, shapesFillTheirBoundsEncloseTheirVolumeAndFaceTheCamera) {
  const Shape& shape = GetParam();
  // Cameras all around, looking at the shape's centre.
  std::vector<Camera*> cameras;
  const std::array<Vec3, 8> eyes{Vec3(6, 0, 0), Vec3(-6, 0, 0), Vec3(0, 6, 0.01F), Vec3(0, -6, 0.01F),
                                 Vec3(0, 0, 6), Vec3(0, 0, -6), Vec3(4, 3, -4),    Vec3(-3, -4, 4)};
  for (const Vec3& eye : eyes) {
    SceneObject& object = runtime.active_scene()->create_object("Eye");
    object.set_position(eye);
    object.look_at(Vec3(0.0F));
    cameras.push_back(&object.add_component<Camera>());
  }

  const MeshData& m = primitive_mesh_data(shape.mesh, shape.detail);
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0U);
  ASSERT_EQ(m.normals.size(), m.positions.size());
  ASSERT_EQ(m.uvs.size(), m.positions.size());

  Vec3 lo(1e9F);
  Vec3 hi(-1e9F);
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    lo = glm::min(lo, m.positions[i]);
    hi = glm::max(hi, m.positions[i]);
    EXPECT_NEAR(glm::length(m.normals[i]), 1.0F, 1e-5F);
  }
  const Bounds bounds = primitive_bounds(shape.mesh);
  for (glm::length_t axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(lo[axis], bounds.min[axis], 1e-5F);
    EXPECT_NEAR(hi[axis], bounds.max[axis], 1e-5F);
  }

  float volume = 0.0F;
  int facing_checked = 0;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const std::uint32_t ia = m.indices[t];
    const std::uint32_t ib = m.indices[t + 1];
    const std::uint32_t ic = m.indices[t + 2];
    ASSERT_LT(std::max({ia, ib, ic}), m.positions.size());
    const Vec3 a = m.positions[ia];
    const Vec3 b = m.positions[ib];
    const Vec3 c = m.positions[ic];
    volume += glm::dot(a, glm::cross(b, c)) / 6.0F;
    const Vec3 centroid = (a + b + c) / 3.0F;
    // The face's own normal, turned outwards as its vertex normals point: whether the
    // camera sees the face's front is what culling decides on.
    const Vec3 smooth = m.normals[ia] + m.normals[ib] + m.normals[ic];
    Vec3 normal = glm::normalize(glm::cross(b - a, c - a));
    if (glm::dot(normal, smooth) < 0.0F) {
      normal = -normal;
    }
    for (const Camera* camera : cameras) {
      const Vec3 to_eye = glm::normalize(camera->object().position() - centroid);
      const float facing = glm::dot(normal, to_eye);
      if (std::abs(facing) < 0.1F) {
        continue;
      }
      const glm::mat4 vp = camera->projection_matrix(1.0F) * camera->view_matrix();
      auto ndc = [&](const Vec3& p) {
        const glm::vec4 clip = vp * glm::vec4(p, 1.0F);
        return Vec2(clip) / clip.w;
      };
      const Vec2 pa = ndc(a);
      const Vec2 pb = ndc(b);
      const Vec2 pc = ndc(c);
      const float area = (pb.x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (pb.y - pa.y);
      // Front faces counter-clockwise on screen, back faces clockwise.
      EXPECT_EQ(area > 0.0F, facing > 0.0F) << "triangle " << t / 3;
      ++facing_checked;
    }
  }
  EXPECT_GT(facing_checked, 0);
  // The winding is mirrored against the right-handed normal, so a closed shape sums
  // to minus its volume.
  EXPECT_NEAR(-volume, shape.volume, shape.volume_tolerance);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveMeshShapeTest, ::testing::ValuesIn(kShapes), CaseNamer{});

}  // namespace
}  // namespace tr::test
