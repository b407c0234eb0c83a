/*
 * Treats the quality table as a ladder, comparing each level with the one below it, and then
 * checks how the current level is kept in the runtime's globals. Out-of-range numbers meet two
 * rules: lookups clamp to the nearest end of the table, while the setter refuses them, logs a line
 * and leaves the stored level alone.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/render/RenderSettings.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

TEST(QualityTest, everyLevelLooksDifferentFromItsNeighboursAndCostsNoLess) {
  const auto& levels = quality_levels();
  for (std::size_t i = 1; i < levels.size(); ++i) {
    const QualityLevel& lo = levels[i - 1];
    const QualityLevel& hi = levels[i];
    SCOPED_TRACE(std::string(lo.name) + " -> " + std::string(hi.name));
    // Draw distance is left out here: it has to grow at every step anyway, and a pair that
    // differed in nothing else would fail.
    const bool differs = lo.resolution_scale != hi.resolution_scale || lo.shadows != hi.shadows ||
                         lo.shadow_resolution != hi.shadow_resolution || lo.shadow_distance != hi.shadow_distance ||
                         lo.smooth_edges != hi.smooth_edges || lo.point_lights != hi.point_lights;
    EXPECT_TRUE(differs);
    EXPECT_LE(lo.resolution_scale, hi.resolution_scale);
    EXPECT_LE(lo.shadow_resolution, hi.shadow_resolution);
    EXPECT_LE(lo.shadow_distance, hi.shadow_distance);
    EXPECT_LT(lo.draw_distance, hi.draw_distance);
    EXPECT_LE(lo.smooth_edges, hi.smooth_edges);
    EXPECT_LE(lo.point_lights, hi.point_lights);
    EXPECT_EQ(hi.shadows, hi.shadow_resolution > 0);
  }
  // Comparing addresses shows that a clamped lookup returns the table's own entry, not an equal
  // copy.
  EXPECT_EQ(&quality_level(-3), &levels.front());
  EXPECT_EQ(&quality_level(99), &levels.back());
}

TEST(QualityTest, theLevelLivesInTheRuntimeGlobals) {
  TestRuntime t;
  EXPECT_EQ(std::string(current_quality(t.runtime).name), "Ultra");  // the default, 5
  EXPECT_TRUE(set_quality_level(t.runtime, 1));
  EXPECT_EQ(t.runtime.globals().quality_level, 1);
  EXPECT_EQ(std::string(current_quality(t.runtime).name), "Low");
  Log::global().clear_history();
  EXPECT_FALSE(set_quality_level(t.runtime, 6));
  EXPECT_TRUE(Log::global().contains("quality level 6 does not exist"));
  EXPECT_EQ(t.runtime.globals().quality_level, 1);
  // A bad value written straight into the globals still reads as a real level.
  t.runtime.globals().quality_level = -4;
  EXPECT_EQ(std::string(current_quality(t.runtime).name), "Very Low");
}

}  // namespace
}  // namespace tr::test
