/*
 * Checks how the detail of an instance is chosen from its radius on screen and the detail it had
 * before. The choice keeps no state of its own: a caller passes the last answer back in, and the
 * band round each switch then stops small movements from flipping it. The table tries single
 * choices, the next test feeds a whole sequence through, and the last covers the screen radius and
 * the mesh used for a detail.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/render/LevelOfDetail.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

// The default switches: Full above 28 px, Coarse above 9 px, Far above 0.5 px, a 20 %
// band round each.
struct Pick {
  const char* name;
  float screen_radius;
  // Decides which edge of a band counts: leaving a finer detail takes the lower edge, returning to
  // it the upper one.
  DrawDetail previous;
  DrawDetail expected;
};

TR_PRINT_CASE_BY_NAME(Pick)

class LevelOfDetailPickTest : public ::testing::TestWithParam<Pick> {};

TEST_P(LevelOfDetailPickTest, choosesTheDetailForTheSizeAndTheDetailBefore) {
  const Pick& p = GetParam();
  EXPECT_EQ(LevelOfDetail::choose(p.screen_radius, p.previous), p.expected);
}

// A 20 % band puts the edges at 22.4 and 33.6 px, 7.2 and 10.8 px, and 0.4 and 0.6 px. So 25 px
// keeps Full but 22 px drops to Coarse, and Coarse needs 34 px, not 32, to return. A large change
// passes over the details between.
INSTANTIATE_TEST_SUITE_P(
    Switches, LevelOfDetailPickTest,
    ::testing::Values(Pick{"large_stays_full", 100.0F, DrawDetail::Full, DrawDetail::Full},
                      Pick{"inside_the_band_full_stays_full", 25.0F, DrawDetail::Full, DrawDetail::Full},
                      Pick{"below_the_band_full_goes_coarse", 22.0F, DrawDetail::Full, DrawDetail::Coarse},
                      Pick{"inside_the_band_coarse_stays_coarse", 32.0F, DrawDetail::Coarse, DrawDetail::Coarse},
                      Pick{"above_the_band_coarse_goes_full", 34.0F, DrawDetail::Coarse, DrawDetail::Full},
                      Pick{"coarse_stays_coarse_between_switches", 15.0F, DrawDetail::Coarse, DrawDetail::Coarse},
                      Pick{"small_coarse_goes_far", 7.0F, DrawDetail::Coarse, DrawDetail::Far},
                      Pick{"far_in_the_band_stays_far", 10.0F, DrawDetail::Far, DrawDetail::Far},
                      Pick{"far_grows_back_to_coarse", 11.0F, DrawDetail::Far, DrawDetail::Coarse},
                      Pick{"far_jumps_straight_to_full", 60.0F, DrawDetail::Far, DrawDetail::Full},
                      Pick{"full_falls_straight_to_far", 2.0F, DrawDetail::Full, DrawDetail::Far},
                      Pick{"below_a_pixel_is_hidden", 0.3F, DrawDetail::Far, DrawDetail::Hidden},
                      Pick{"hidden_stays_hidden_in_the_band", 0.55F, DrawDetail::Hidden, DrawDetail::Hidden},
                      Pick{"hidden_comes_back", 0.7F, DrawDetail::Hidden, DrawDetail::Far}),
    [](const ::testing::TestParamInfo<Pick>& info) { return std::string(info.param.name); });

TEST(LevelOfDetailTest, anInstanceCreepingToAndFroAcrossASwitchChangesDetailOnlyOnceEachWay) {
  // A camera rocking back and forth by a few percent of the switch distance: the
  // detail changes once on the way out and once on the way back, never per frame.
  DrawDetail detail = DrawDetail::Full;
  int changes = 0;
  std::vector<float> radii;
  for (int k = 0; k < 60; ++k) {
    // Both radii lie inside the 22.4 to 33.6 band, so Full must hold throughout.
    radii.push_back(28.0F + 3.5F * ((k % 2 == 0) ? 1.0F : -1.0F));  // 31.5, 24.5, 31.5 ...
  }
  for (float r = 28.0F; r > 14.0F; r -= 0.5F) {
    radii.push_back(r);  // away
  }
  // The same radii again, now met from Coarse, which must hold just as firmly.
  for (int k = 0; k < 60; ++k) {
    radii.push_back(28.0F + 3.5F * ((k % 2 == 0) ? 1.0F : -1.0F));
  }
  for (float r = 14.0F; r < 60.0F; r += 0.5F) {
    radii.push_back(r);  // back
  }
  for (const float r : radii) {
    const DrawDetail next = LevelOfDetail::choose(r, detail);
    changes += next != detail ? 1 : 0;
    detail = next;
  }
  // One change comes at 22 px on the way out, the other at 34 px on the way back. With a bare
  // switch at 28 px the first rocking alone would make 59.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(detail, DrawDetail::Full);
}

TEST(LevelOfDetailTest, screenRadiusShrinksWithDistanceAndTheEyeInsideIsHuge) {
  EXPECT_FLOAT_EQ(LevelOfDetail::screen_radius(2.0F, 100.0F, 600.0F), 12.0F);
  EXPECT_FLOAT_EQ(LevelOfDetail::screen_radius(2.0F, 200.0F, 600.0F), 6.0F);
  // At distance 1 the eye is inside the radius of 2. Plain division would give just 1200, so this
  // case needs its own answer.
  EXPECT_GT(LevelOfDetail::screen_radius(2.0F, 1.0F, 600.0F), 1e6F);
  EXPECT_EQ(LevelOfDetail::mesh_detail(DrawDetail::Coarse), MeshDetail::Coarse);
  // Hidden has no mesh of its own and maps to the far one.
  EXPECT_EQ(LevelOfDetail::mesh_detail(DrawDetail::Hidden), MeshDetail::Far);
}

}  // namespace
}  // namespace tr::test
