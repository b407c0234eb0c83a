/*
 * Checks that a recorded run can be replayed to the same end. A text script is driven through the
 * harness into a headless game while a recorder listens; the recording and a digest of the final
 * state come back together. The recording then goes through its text format and is replayed, and
 * the digests are compared as strings. The remaining tests build small recordings by hand to check
 * what a replay starts from and how it reports failure.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/Game.h"
#include "app/Replay.h"
#include "platform/automation/Harness.h"

namespace tr {
namespace {

// A minute through the city: away from the start, round two corners, a look about with
// the pointer, a scroll, then braking.
constexpr const char* kDrive = R"(
start Gameplay
wait 1
key down Up
wait 12
key down Left
wait 1.5
key up Left
wait 14
key down Right
wait 1
key up Right
pointer down 900 300
pointer move 960 280
pointer move 1010 300
pointer up
scroll 2
wait 15
key down Space
wait 0.5
key up Space
wait 10
key up Up
key down Down
wait 5
key up Down
)";

struct Recorded {
  InputRecording recording;
  std::string digest;
};

// Runs the drive through the harness, as `trashroute --headless --script --record` does.
Recorded record_drive() {
  GameOptions options;
  options.memory_profile = true;
  options.seed = 20261207U;
  Game game(options);
  // A non-default balance, set before the harness starts the scene, so the store is already filled
  // when the recorder's begin sees the game.
  game.store().set_int("TotalCash", 1234);
  RunRecorder recorder;
  HarnessTarget target;
  target.runtime = [&game] { return game.runtime(); };
  target.store = &game.store();
  // The order matters: begin sees the game before the scene starts, and attach comes after start
  // because it takes the runtime.
  target.start = [&](const std::string& scene) {
    recorder.begin(game, scene, {});
    const bool started = game.start(scene);
    recorder.attach(*game.runtime());
    return started;
  };
  std::ostringstream out;
  Harness harness(target, out);
  EXPECT_TRUE(harness.run(kDrive)) << out.str();
  return {recorder.finish(*game.runtime()), state_digest(*game.runtime())};
}

TEST(ReplayTest, aMinuteOfDrivingReplaysToTheSameEndAndOneChangedInputDoesNot) {
  const Recorded live = record_drive();
  // The waits in kDrive add up to 60 s, which is 3600 frames at 60 per second; the bound allows
  // one frame less.
  ASSERT_GE(live.recording.end_frame, 3599U) << format_recording(live.recording);
  ASSERT_EQ(live.recording.scene, "Gameplay");
  // What the recording holds must survive its file.
  std::string error;
  const auto read = parse_recording(format_recording(live.recording), error);
  ASSERT_TRUE(read) << error;

  const auto first = replay_recording(*read, error);
  ASSERT_TRUE(first) << error;
  const auto second = replay_recording(*read, error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(*first, live.digest);
  EXPECT_EQ(*second, *first);
  // The truck went somewhere: a digest that never moved would match anything.
  EXPECT_EQ(first->find("player 0.000 0.000 0.000"), std::string::npos) << *first;

  // The first turn, a second later, ends the drive elsewhere.
  InputRecording changed = *read;
  bool moved = false;
  for (TimedInputEvent& e : changed.events) {
    if (e.event.kind == InputEvent::Kind::KeyDown && e.event.key == Key::Left) {
      // Only the press moves, not the release. Left goes down about 90 frames before it comes up,
      // so it is still pressed first and is held for about 30 frames.
      e.frame += 60;
      moved = true;
      break;
    }
  }
  ASSERT_TRUE(moved) << format_recording(changed);
  const auto other = replay_recording(changed, error);
  ASSERT_TRUE(other) << error;
  EXPECT_NE(*other, *first);
}

TEST(ReplayTest, theRecordingCarriesTheProfileAndSeedItStartedFrom) {
  InputRecording r;
  r.scene = "Gameplay";
  r.seed = 99;
  r.profile = {StoreEntry{"TotalCash", std::int32_t{4321}}};
  r.end_frame = 2;
  std::string error;
  const auto digest = replay_recording(r, error);
  ASSERT_TRUE(digest) << error;
  EXPECT_NE(digest->find(" cash 4321 "), std::string::npos) << *digest;
  // The 25 characters end inside the word after the frame number, so frame 20 would not pass for
  // frame 2.
  EXPECT_EQ(digest->substr(0, 25), "state Gameplay frame 2 pl");
}

TEST(ReplayTest, aRecordingThatCannotStartSaysWhy) {
  InputRecording r;
  r.scene = "NoSuchScene";
  std::string error;
  EXPECT_FALSE(replay_recording(r, error));
  EXPECT_NE(error.find("NoSuchScene"), std::string::npos) << error;
  // The scene is valid from here on, so the unknown setting is the only reason left to fail.
  r.scene = "Gameplay";
  r.settings = {{"NoSuchSetting", "1"}};
  EXPECT_FALSE(replay_recording(r, error));
  EXPECT_NE(error.find("NoSuchSetting"), std::string::npos) << error;
  EXPECT_FALSE(read_recording("/nonexistent/run.rec", error));
  EXPECT_NE(error.find("cannot read the recording"), std::string::npos) << error;
}

}  // namespace
}  // namespace tr
