#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/CullBlock.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

// A camera at the origin looking down -Z (the GL's own convention, as glm::lookAt
// builds it), 60 degrees high, square, drawing 300 m.
CullBlock::View view_ahead() {
  CullBlock::View v;
  const glm::mat4 projection = glm::perspective(glm::radians(60.0F), 1.0F, 0.3F, 300.0F);
  const glm::mat4 view = glm::lookAt(Vec3(0.0F), Vec3(0.0F, 0.0F, -1.0F), Vec3(0.0F, 1.0F, 0.0F));
  v.frustum = Frustum(projection * view);
  v.eye = Vec3(0.0F);
  v.far = 300.0F;
  v.margin = 15.0F;
  return v;
}

struct BlockCase {
  const char* name;
  Vec3 center;
  float radius;
  bool shadows;
  bool seen;
};

TR_PRINT_CASE_BY_NAME(BlockCase)

class CullBlockSeenTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(CullBlockSeenTest, walksOnlyTheBlocksTheViewOrTheShadowMapReaches) {
  const BlockCase& c = GetParam();
  CullBlock::View v = view_ahead();
  if (c.shadows) {
    // A sun straight overhead; the map's square 40 m on a side, centred 20 m ahead.
    // No lamp margin, so only the map keeps the block.
    v.margin = 0.0F;
    v.shadows = true;
    v.shadow_radius = 20.0F;
    const glm::mat4 light_view = glm::lookAt(Vec3(0.0F, 100.0F, -20.0F), Vec3(0.0F, 0.0F, -20.0F), Vec3(0, 0, -1));
    v.light_matrix = glm::ortho(-20.0F, 20.0F, -20.0F, 20.0F, 0.1F, 300.0F) * light_view;
  }
  EXPECT_EQ(CullBlock::seen(c.center, c.radius, v), c.seen);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, CullBlockSeenTest,
    ::testing::Values(BlockCase{"ahead", Vec3(0, 0, -80), 30.0F, false, true},
                      BlockCase{"behind", Vec3(0, 0, 120), 30.0F, false, false},
                      BlockCase{"behind_but_reaching_past_the_eye", Vec3(0, 0, 25), 30.0F, false, true},
                      BlockCase{"beside_within_the_lamps_reach", Vec3(-95, 0, -100), 30.0F, false, true},
                      BlockCase{"far_beside", Vec3(-200, 0, -100), 30.0F, false, false},
                      BlockCase{"past_the_draw_distance", Vec3(0, 0, -400), 30.0F, false, false},
                      BlockCase{"beside_outside_the_shadow_square", Vec3(-30, 0, -20), 5.0F, true, false},
                      BlockCase{"beside_over_the_shadow_squares_edge", Vec3(-22, 0, -20), 5.0F, true, true}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

TEST(CullBlockTest, takeInGrowsTheSphereToHoldEveryPieceAndNoMore) {
  CullBlock block;
  block.take_in(Vec3(0.0F), 1.0F);
  EXPECT_FLOAT_EQ(block.radius, 1.0F);
  block.take_in(Vec3(0.5F, 0.0F, 0.0F), 0.2F);  // inside: nothing changes
  EXPECT_FLOAT_EQ(block.radius, 1.0F);
  block.take_in(Vec3(10.0F, 0.0F, 0.0F), 1.0F);  // the two spheres side by side
  EXPECT_FLOAT_EQ(block.radius, 6.0F);
  EXPECT_NEAR(block.center.x, 5.0F, 1e-5F);
  block.take_in(Vec3(5.0F, 0.0F, 0.0F), 50.0F);  // a piece holding the whole block
  EXPECT_FLOAT_EQ(block.radius, 50.0F);
  for (const Vec3& p : {Vec3(-1, 0, 0), Vec3(11, 0, 0)}) {
    EXPECT_LE(glm::distance(p, block.center), block.radius + 1e-4F);
  }
}

}  // namespace
}  // namespace tr::test
