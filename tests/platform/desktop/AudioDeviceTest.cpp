#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"
#include "platform/desktop/AudioDevice.h"

namespace tr {
namespace {

// Whether or not the machine has a sound device, opening one prints nothing of the
// sound libraries' own: either the device opens, or the game says in its one line
// that it plays silent.
TEST(AudioDeviceTest, openingPrintsOnlyTheGamesOwnLines) {
  const std::filesystem::path captured =
      std::filesystem::temp_directory_path() / ("trashroute-audio-stderr-" + std::to_string(::getpid()));
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  ASSERT_GE(saved, 0);
  std::FILE* sink = std::fopen(captured.c_str(), "w");
  ASSERT_NE(sink, nullptr);
  ::dup2(::fileno(sink), STDERR_FILENO);
  std::string error;
  {
    AudioSystem audio;
    std::unique_ptr<AudioDevice> device = AudioDevice::open(audio, error);
    EXPECT_EQ(device == nullptr, !error.empty());
  }
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::fclose(sink);
  const std::string printed = read_text_file(captured).value_or("");
  std::filesystem::remove(captured);
  EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
}

}  // namespace
}  // namespace tr
