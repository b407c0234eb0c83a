/*
 * Checks that AnalyticsManager joins a prefix and a level number into one event name and hands it
 * to the AnalyticsService registered in the same runtime. Each case sends a single event and reads
 * it back from the service's sent list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/analytics/AnalyticsService.h"
#include "services/AnalyticsManager.h"
#include "tests/support/NamedCases.h"
#include "tests/support/ScratchPath.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

// A level event's prefix and number, and the event name sent.
struct LevelEvent {
  const char* name;
  const char* prefix;
  std::int32_t number;
  const char* sent;
};
TR_PRINT_CASE_BY_NAME(LevelEvent)

class AnalyticsManagerTest : public ::testing::TestWithParam<LevelEvent> {};

TEST_P(AnalyticsManagerTest, theEventNameIsThePrefixFollowedByTheLevelNumber) {
  const LevelEvent& c = GetParam();
  // The case name in the path keeps cases apart, and removing the directory first keeps leftovers
  // of an earlier run out of this one.
  const auto dir = scratch_path("analytics-manager-test-" + case_name(c.name));
  std::filesystem::remove_all(dir);
  TestRuntime t;
  AnalyticsService::Options o;
  o.data_dir = dir;
  auto service = std::make_shared<AnalyticsService>(o);
  t.runtime.add_system(service);
  auto& manager = t.runtime.survivors().create_object("Analytics").add_component<AnalyticsManager>();
  t.frames(1);
  EXPECT_EQ(AnalyticsManager::instance.get(), &manager);
  manager.SendLevelEvent(c.prefix, c.number);
  ASSERT_EQ(service->sent().size(), 1U);
  EXPECT_EQ(service->sent()[0], c.sent);
  // Flushed while the directory still exists, since the service outlives the removal below.
  service->flush();
  std::filesystem::remove_all(dir);
}

// Nothing is put between the parts: "Level_" brings its own underscore, an empty prefix leaves
// "7", and -2 keeps its sign as "Level-2".
INSTANTIATE_TEST_SUITE_P(Events, AnalyticsManagerTest,
                         ::testing::Values(LevelEvent{"a plain prefix", "Level", 3, "Level3"},
                                           LevelEvent{"a prefix ending in an underscore", "Level_", 12, "Level_12"},
                                           LevelEvent{"no prefix", "", 7, "7"},
                                           LevelEvent{"a negative number", "Level", -2, "Level-2"}),
                         CaseNamer{});

}  // namespace
}  // namespace tr::test
