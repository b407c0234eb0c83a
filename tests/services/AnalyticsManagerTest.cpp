#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/analytics/AnalyticsService.h"
#include "services/AnalyticsManager.h"
#include "tests/support/TestRuntime.h"

namespace tr::test {
namespace {

TEST(AnalyticsManagerTest, theEventNameIsThePrefixFollowedByTheLevelNumber) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("trashroute-analytics-manager-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  TestRuntime t;
  AnalyticsService::Options o;
  o.data_dir = dir;
  auto service = std::make_shared<AnalyticsService>(o);
  t.runtime.add_system(service);
  auto& manager = t.runtime.survivors().create_object("Analytics").add_component<AnalyticsManager>();
  t.frames(1);
  EXPECT_EQ(AnalyticsManager::instance.get(), &manager);
  const struct {
    const char* prefix;
    std::int32_t number;
    const char* name;
  } cases[] = {{"Level", 3, "Level3"}, {"Level_", 12, "Level_12"}, {"", 7, "7"}, {"Level", -2, "Level-2"}};
  for (const auto& c : cases) {
    manager.SendLevelEvent(c.prefix, c.number);
  }
  ASSERT_EQ(service->sent().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(service->sent()[i], cases[i].name);
  }
  service->flush();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tr::test
