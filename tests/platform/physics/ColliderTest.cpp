/*
 * Checks how scaled() applies an object's scale to a primitive shape, and when it refuses to. Each
 * table row gives an unscaled shape, a scale and either the resulting sizes or nothing for a
 * refusal. The sizes are flattened into a plain list so that one test body can compare every kind
 * of shape.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <variant>
#include <vector>

#include "platform/physics/Collider.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

using Primitive = std::variant<BoxShape, SphereShape, CapsuleShape, CylinderShape>;

// The sizes of a shape in a fixed order: half extents, or radius then height.
std::vector<float> sizes(const Shape& shape) {
  if (const auto* box = std::get_if<BoxShape>(&shape)) {
    return {box->half_extents.x, box->half_extents.y, box->half_extents.z};
  }
  if (const auto* sphere = std::get_if<SphereShape>(&shape)) {
    return {sphere->radius};
  }
  if (const auto* capsule = std::get_if<CapsuleShape>(&shape)) {
    return {capsule->radius, capsule->height};
  }
  // The last alternative handled; std::get throws if the shape holds any other kind.
  const auto& cylinder = std::get<CylinderShape>(shape);
  return {cylinder.radius, cylinder.height};
}

struct SizingCase {
  const char* name;
  Primitive unscaled;
  Vec3 scale;
  std::optional<std::vector<float>> sized;  // nothing: refused
};

const float kInfinity = std::numeric_limits<float>::infinity();

// Signs of the scale are dropped: the ball takes 0.5 times the largest of 1, 4 and 2, giving 2,
// and the capsule takes radius 0.5 * 4 = 2 and height 2 * 2 = 4. A capsule may have zero height,
// but a cylinder or a box with no thickness is refused.
const SizingCase kSizingCases[] = {
    {"a box by each axis, a mirrored one too", BoxShape{Vec3(0.5F, 1.0F, 2.0F)}, Vec3(2.0F, -3.0F, 1.0F),
     std::vector<float>{1.0F, 3.0F, 2.0F}},
    {"a box flat on one axis", BoxShape{Vec3(0.5F, 0.0F, 0.5F)}, Vec3(1.0F), std::nullopt},
    {"a box scaled flat", BoxShape{Vec3(0.5F)}, Vec3(1.0F, 0.0F, 1.0F), std::nullopt},
    {"a ball by its largest axis", SphereShape{0.5F}, Vec3(1.0F, -4.0F, 2.0F), std::vector<float>{2.0F}},
    {"a ball of infinite radius", SphereShape{kInfinity}, Vec3(1.0F), std::nullopt},
    {"a capsule by Y for its height and the larger of X and Z for its radius", CapsuleShape{0.5F, 2.0F},
     Vec3(3.0F, 2.0F, -4.0F), std::vector<float>{2.0F, 4.0F}},
    {"a capsule of no height", CapsuleShape{0.5F, 0.0F}, Vec3(1.0F), std::vector<float>{0.5F, 0.0F}},
    {"a capsule of negative height", CapsuleShape{0.5F, -1.0F}, Vec3(1.0F), std::nullopt},
    {"a capsule of no radius", CapsuleShape{0.0F, 2.0F}, Vec3(1.0F), std::nullopt},
    {"a cylinder by Y for its height and the larger of X and Z for its radius", CylinderShape{0.5F, 1.0F},
     Vec3(-2.0F, 3.0F, 1.0F), std::vector<float>{1.0F, 3.0F}},
    {"a cylinder of no height", CylinderShape{0.5F, 0.0F}, Vec3(1.0F), std::nullopt},
    {"a cylinder of infinite height", CylinderShape{0.5F, kInfinity}, Vec3(1.0F), std::nullopt},
};

TR_PRINT_CASE_BY_NAME(SizingCase)

class ColliderSizingTest : public ::testing::TestWithParam<SizingCase> {};

TEST_P(ColliderSizingTest, primitiveShapesAreSizedByTheObjectScaleOrRefused) {
  const SizingCase& c = GetParam();
  const std::optional<Shape> shape =
      std::visit([&c](const auto& unscaled) { return scaled(unscaled, c.scale); }, c.unscaled);
  ASSERT_EQ(shape.has_value(), c.sized.has_value());
  if (shape) {
    // The indices are comparable only while Shape starts with the same alternatives in the same
    // order as Primitive.
    EXPECT_EQ(shape->index(), c.unscaled.index()) << "the same kind of shape";
    // Exact comparison works because every product in the table is exact in binary floating point.
    EXPECT_EQ(sizes(*shape), *c.sized);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ColliderSizingTest, ::testing::ValuesIn(kSizingCases), test::CaseNamer());

}  // namespace
}  // namespace tr::test
