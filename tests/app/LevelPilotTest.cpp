#include <gtest/gtest.h>

#include "app/Game.h"
#include "app/LevelPilot.h"
#include "platform/automation/Harness.h"
#include "platform/core/TextFile.h"
#include "tests/support/NamedCases.h"
#include "world/Pickups.h"

namespace tr {
namespace {

// A level and the game time its drive must take less than, the cut-scene's seven
// seconds included.
struct PilotedLevel {
  const char* name;
  std::int32_t level;
  double within_seconds;
};
TR_PRINT_CASE_BY_NAME(PilotedLevel)

class LevelPilotTest : public ::testing::TestWithParam<PilotedLevel> {};

// The autopilot drives the chosen level from the start pose into its bay, and the bay,
// the cut-scene and the complete panel follow as they do for a player. Simulated time,
// at the fixed step: the same every run. The city's pickups are collected already, so
// that the cash counted is the level's alone.
TEST_P(LevelPilotTest, drivesALevelFromTheStartIntoItsBayAndCompletesIt) {
  const PilotedLevel& c = GetParam();
  GameOptions options;
  options.memory_profile = true;
  options.seed = 7U;
  Game game(options);
  game.store().set_int("SelectedLevel", c.level);
  game.store().set_int("UnlockedMission", c.level);
  const auto pickups = read_text_file(find_content_dir() / "world" / "pickups.json");
  ASSERT_TRUE(pickups);
  const PickupTableResult table = parse_pickups(*pickups, "pickups.json");
  ASSERT_TRUE(table.table) << table.error;
  for (const PickupEntry& pickup : table.table->pickups) {
    game.store().set_int(pickup.name, 1);
  }
  ASSERT_TRUE(game.start("Gameplay"));
  Runtime& runtime = *game.runtime();
  LevelPilot pilot;
  double seconds = 0.0;
  while (seconds < 180.0 && !LevelPilot::level_complete() && !pilot.no_route()) {
    pilot.drive(runtime, Harness::kFrameSeconds);
    runtime.advance(Harness::kFrameSeconds);
    seconds += Harness::kFrameSeconds;
  }
  EXPECT_TRUE(LevelPilot::level_complete()) << "after " << seconds << " s";
  EXPECT_LT(seconds, c.within_seconds);
  EXPECT_EQ(game.store().get_int("UnlockedMission"), c.level + 1);
  EXPECT_EQ(game.store().get_int("TotalCash"), 300);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPilotTest,
                         ::testing::Values(
                             // A first-time player's level: a short straight drive.
                             PilotedLevel{"level 0", 0, 60.0},
                             // The far side of the same road: round the block first.
                             PilotedLevel{"level 1", 1, 120.0}),
                         test::CaseNamer{});

}  // namespace
}  // namespace tr
