#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "tests/platform/core/Probe.h"
#include "tests/support/NamedCases.h"

namespace tr::test {
namespace {

// Clips sampled at 1000 Hz and mixes at 1000 Hz keep the arithmetic readable: one mixed
// frame is one clip sample.
constexpr int kRate = 1000;

class AudioSystemTest : public ::testing::Test, public RuntimeFixture {
 protected:
  AudioSystemTest() { runtime.add_system(system_); }

  // A 0.5-second clip holding `level` throughout, so a mixed sample reads as its gain.
  static std::shared_ptr<AudioClip> flat_clip(float level = 0.5F) {
    return std::make_shared<AudioClip>("Flat", std::vector<float>(500, level), kRate);
  }

  AudioSource& source_at(const Vec3& position, std::shared_ptr<AudioClip> clip) {
    clips_.push_back(clip);
    SceneObject& object = runtime.active_scene()->create_object("Speaker");
    object.set_position(position);
    auto& source = object.add_component<AudioSource>();
    source.clip = clip.get();
    source.spatial = false;
    return source;
  }

  std::vector<float> mix(std::size_t frames, const ListenerPose& listener = {}) {
    std::vector<float> out(frames * AudioSystem::kChannels, -7.0F);
    system_->mix(out.data(), frames, kRate, listener);
    return out;
  }

  std::shared_ptr<AudioSystem> system_ = std::make_shared<AudioSystem>();
  std::vector<std::shared_ptr<AudioClip>> clips_;
};

// Whether the source loops, how many frames it plays and whether it is playing after
// them. The clip lasts 0.5 s: 30 frames at 60 frames per second.
struct PlaybackCase {
  const char* name;
  bool loop;
  int frames;
  bool playing;
};
TR_PRINT_CASE_BY_NAME(PlaybackCase)

class AudioSystemPlaybackTest : public AudioSystemTest, public ::testing::WithParamInterface<PlaybackCase> {};

TEST_P(AudioSystemPlaybackTest, playbackEndsAfterClipLengthUnlessLooping) {
  const PlaybackCase& c = GetParam();
  AudioSource& source = source_at(Vec3(0.0F), flat_clip());
  source.loop = c.loop;
  source.play();
  frames(c.frames);
  EXPECT_EQ(source.is_playing(), c.playing);
  if (c.loop) {
    ASSERT_EQ(source.voices().size(), 1U);
    EXPECT_LT(source.voices()[0].position, 0.5);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, AudioSystemPlaybackTest,
                         ::testing::Values(PlaybackCase{"once, one frame short", false, 29, true},
                                           PlaybackCase{"once, full length", false, 30, false},
                                           PlaybackCase{"loop, full length", true, 30, true},
                                           PlaybackCase{"loop, four lengths", true, 120, true}),
                         CaseNamer{});

TEST_F(AudioSystemTest, listenerPauseHoldsPlaybackAndSilencesTheMix) {
  AudioSource& source = source_at(Vec3(0.0F), flat_clip());
  source.play();
  frames(20);
  const double held_at = source.voices().at(0).position;
  runtime.globals().audio_listener_paused = true;
  frames(100);
  ASSERT_TRUE(source.is_playing());
  EXPECT_DOUBLE_EQ(source.voices().at(0).position, held_at);
  for (float s : mix(32)) {
    EXPECT_EQ(s, 0.0F);
  }
  runtime.globals().audio_listener_paused = false;
  frames(9);
  EXPECT_TRUE(source.is_playing());
  frames(1);
  EXPECT_FALSE(source.is_playing());
}

TEST_F(AudioSystemTest, muteSilencesTheMixButPlaybackGoesOn) {
  AudioSource& source = source_at(Vec3(0.0F), flat_clip());
  source.mute = true;
  source.play();
  frames(10);
  EXPECT_TRUE(source.is_playing());
  for (float s : mix(32)) {
    EXPECT_EQ(s, 0.0F);
  }
  source.mute = false;
  frames(1);
  EXPECT_FLOAT_EQ(mix(1)[0], 0.5F);
  frames(19);  // 30 frames in all: muted time counted too
  EXPECT_FALSE(source.is_playing());
}

// A source's volume, its group's and the master's, where it stands, and the left and
// right samples it mixes to.
struct MixCase {
  const char* name;
  float volume;
  float group_volume;
  float master_volume;
  bool master_mute;
  bool spatial;
  Vec3 position;
  float left;
  float right;
};
TR_PRINT_CASE_BY_NAME(MixCase)

// Spatial sources use min distance 1 and max distance 11; the listener sits at the
// origin facing +z, so +x is to its right.
std::vector<MixCase> mix_cases() {
  const float at_two = (1.0F / 2.0F - 1.0F / 11.0F) / (1.0F - 1.0F / 11.0F);
  return {
      {"plain", 1.0F, 1.0F, 1.0F, false, false, Vec3(0.0F), 0.5F, 0.5F},
      {"source volume", 0.5F, 1.0F, 1.0F, false, false, Vec3(0.0F), 0.25F, 0.25F},
      {"group and master volumes multiply", 0.5F, 0.5F, 0.8F, false, false, Vec3(0.0F), 0.1F, 0.1F},
      {"muted master silences its groups", 1.0F, 1.0F, 1.0F, true, false, Vec3(0.0F), 0.0F, 0.0F},
      {"inside min distance", 1.0F, 1.0F, 1.0F, false, true, Vec3(0.0F, 0.0F, 0.5F), 0.5F, 0.5F},
      {"between min and max", 1.0F, 1.0F, 1.0F, false, true, Vec3(0.0F, 0.0F, 2.0F), 0.5F * at_two, 0.5F * at_two},
      {"beyond max distance", 1.0F, 1.0F, 1.0F, false, true, Vec3(0.0F, 0.0F, 20.0F), 0.0F, 0.0F},
      {"hard right", 1.0F, 1.0F, 1.0F, false, true, Vec3(0.5F, 0.0F, 0.0F), 0.0F, 0.5F},
      {"half left", 1.0F, 1.0F, 1.0F, false, true, Vec3(-0.3F, 0.0F, 0.3F * 1.7320508F), 0.5F, 0.25F},
      {"not spatial ignores distance", 1.0F, 1.0F, 1.0F, false, false, Vec3(0.0F, 0.0F, 20.0F), 0.5F, 0.5F},
  };
}

class AudioSystemMixTest : public AudioSystemTest, public ::testing::WithParamInterface<MixCase> {};

TEST_P(AudioSystemMixTest, mixAppliesVolumeGroupsDistanceAndPan) {
  const MixCase& c = GetParam();
  auto mixer = std::make_shared<AudioMixer>("Mixer");
  AudioMixerGroup& group = mixer->add_group("Master/Effects");
  mixer->groups()[0]->volume = c.master_volume;
  mixer->groups()[0]->mute = c.master_mute;
  group.volume = c.group_volume;
  AudioSource& source = source_at(c.position, flat_clip());
  source.volume = c.volume;
  source.output = mixer->find_groups("Effects").at(0);
  source.spatial = c.spatial;
  source.min_distance = 1.0F;
  source.max_distance = 11.0F;
  source.play();
  frames(1);
  const auto out = mix(4);
  for (std::size_t f = 0; f < 4; ++f) {
    EXPECT_NEAR(out[f * 2], c.left, 1e-5F);
    EXPECT_NEAR(out[f * 2 + 1], c.right, 1e-5F);
  }
  // The mixer goes before the fixture: nothing may play into it after this.
  source.object().set_active(false);
}

INSTANTIATE_TEST_SUITE_P(Sources, AudioSystemMixTest, ::testing::ValuesIn(mix_cases()), CaseNamer{});

TEST_F(AudioSystemTest, oneShotsOverlapEachOtherAndTheMainClip) {
  auto clip = flat_clip(0.25F);
  AudioSource& source = source_at(Vec3(0.0F), clip);
  source.play();
  source.play_once(clip.get());
  frames(15);
  source.play_once(clip.get(), 2.0F);
  frames(1);
  EXPECT_EQ(source.voices().size(), 3U);
  EXPECT_NEAR(mix(1)[0], 0.25F + 0.25F + 0.5F, 1e-5F);
  frames(14);  // the first two end at 0.5 s; the late one-shot sounds on alone
  ASSERT_EQ(source.voices().size(), 1U);
  EXPECT_EQ(source.voices()[0].volume, 2.0F);
  EXPECT_NEAR(mix(1)[0], 0.5F, 1e-5F);
}

TEST_F(AudioSystemTest, pitchResamplesTheClipAndShortensPlayback) {
  std::vector<float> ramp(500);
  for (std::size_t i = 0; i < ramp.size(); ++i) {
    ramp[i] = static_cast<float>(i) / 1000.0F;
  }
  AudioSource& source = source_at(Vec3(0.0F), std::make_shared<AudioClip>("Ramp", ramp, kRate));
  source.pitch = 2.0F;
  source.play();
  frames(1);
  const auto out = mix(3);
  // Two clip samples per mixed frame, from where the frame loop had got to.
  const float start = out[0];
  EXPECT_NEAR(out[2] - start, 0.002F, 1e-6F);
  EXPECT_NEAR(out[4] - start, 0.004F, 1e-6F);
  frames(13);
  EXPECT_TRUE(source.is_playing());
  frames(1);  // 15 frames: 0.25 s at double speed
  EXPECT_FALSE(source.is_playing());
}

TEST_F(AudioSystemTest, deviceKeepsItsOwnPositionBetweenFramesAndStopsAtTheEnd) {
  std::vector<float> ramp(500);
  for (std::size_t i = 0; i < ramp.size(); ++i) {
    ramp[i] = static_cast<float>(i + 1) / 1000.0F;
  }
  AudioSource& source = source_at(Vec3(0.0F), std::make_shared<AudioClip>("Ramp", ramp, kRate));
  source.play();
  frames(1);
  const auto first = mix(10);
  const auto second = mix(10);
  // The second block continues where the first ended, without a new frame.
  EXPECT_NEAR(second[0] - first[18], 0.001F, 1e-6F);
  const auto rest = mix(600);
  EXPECT_GT(rest[2 * 400], 0.0F);
  EXPECT_EQ(rest[2 * 599], 0.0F);  // past the clip's end: silence, not a wrap
}

}  // namespace
}  // namespace tr::test
