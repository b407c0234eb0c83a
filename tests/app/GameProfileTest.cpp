#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/Game.h"
#include "platform/ui/Toast.h"

namespace tr {
namespace {

namespace fs = std::filesystem;

fs::path fresh_folder(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("trashroute-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

// A second game on a data folder another running game holds is refused before it
// opens the profile, so neither can overwrite the other's progress; once the first
// ends, the folder is free, with what the first wrote.
TEST(GameLockTest, aSecondGameOnTheSameDataFolderIsRefusedWithoutTouchingTheProfile) {
  const fs::path dir = fresh_folder("lock");
  GameOptions options;
  options.data_dir = dir;
  options.seed = 1;
  {
    Game first(options);
    ASSERT_EQ(first.refusal(), "");
    first.store().set_int("Cash", 500);
    {
      Game second(options);
      EXPECT_NE(second.refusal().find("is in use by another running game"), std::string::npos) << second.refusal();
      EXPECT_NE(second.refusal().find(dir.string()), std::string::npos) << second.refusal();
      EXPECT_FALSE(second.start());
      EXPECT_EQ(second.runtime(), nullptr);
      // Its store is not the profile: nothing of the first game's shows, nothing
      // written reaches the folder.
      EXPECT_EQ(second.store().get_int("Cash"), 0);
      second.store().set_int("Cash", 1);
    }
    EXPECT_EQ(first.store().get_int("Cash"), 500);
  }
  Game later(options);
  EXPECT_EQ(later.refusal(), "");
  EXPECT_EQ(later.store().get_int("Cash"), 500);
  fs::remove_all(dir);
}

// A profile the game cannot write to is still read, and the player is told, in the
// log and in the main menu, that progress will not be saved.
TEST(GameProfileTest, aProfileThatCannotBeWrittenIsShownWithANoticeInTheMainMenu) {
  const fs::path dir = fresh_folder("notice");
  GameOptions options;
  options.data_dir = dir;
  options.seed = 1;
  {
    Game first(options);
    first.store().set_int("Cash", 500);
  }
  // The profile's log cannot be made beside it.
  fs::remove(dir / "profile.db-wal");
  fs::create_directories(dir / "profile.db-wal");
  Game game(options);
  EXPECT_NE(game.profile_notice().find("Progress will not be saved"), std::string::npos) << game.profile_notice();
  EXPECT_EQ(game.store().get_int("Cash"), 500);
  ASSERT_TRUE(game.start("MainMenu"));
  Runtime& runtime = *game.runtime();
  for (int frame = 0; frame < 3; ++frame) {
    runtime.advance(1.0 / 60.0);
  }
  const Toast* toast = runtime.system<Toast>();
  ASSERT_NE(toast, nullptr);
  ASSERT_NE(toast->current(), nullptr);
  EXPECT_EQ(toast->current()->text, game.profile_notice());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tr
