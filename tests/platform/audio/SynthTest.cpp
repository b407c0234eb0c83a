/*
 * Generates the synth clips from a seed into an asset library and measures their samples. One test
 * checks level, sample rate and dependence on the seed for each registered name; the other checks
 * that the three looping clips can repeat without a jump.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/Synth.h"
#include "platform/core/Runtime.h"

namespace tr::test {
namespace {

AssetLibrary synthesise(std::uint64_t seed) {
  AssetLibrary library;
  // The returned count must equal the length of the name list, which the test then walks to look
  // up each clip.
  EXPECT_EQ(register_synth_clips(library, seed), static_cast<int>(synth_clip_names().size()));
  return library;
}

TEST(SynthTest, everyClipIsAudibleBoundedAndTheSameForTheSameSeed) {
  const AssetLibrary first = synthesise(Synth::kDefaultSeed);
  const AssetLibrary again = synthesise(Synth::kDefaultSeed);
  const AssetLibrary other = synthesise(Synth::kDefaultSeed + 1);
  for (const std::string& name : synth_clip_names()) {
    SCOPED_TRACE(name);
    const auto* clip = first.find_as<AudioClip>(name);
    // Stops the test here on a missing clip, since the lines below dereference the pointer.
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->sample_rate(), Synth::kSampleRate);
    double energy = 0.0;
    float peak = 0.0F;
    for (float s : clip->samples()) {
      energy += static_cast<double>(s) * s;
      peak = std::max(peak, std::abs(s));
    }
    const double rms = std::sqrt(energy / static_cast<double>(clip->samples().size()));
    EXPECT_GT(rms, 0.01);
    EXPECT_LT(peak, 1.0F);
    EXPECT_EQ(clip->samples(), again.find_as<AudioClip>(name)->samples());
    EXPECT_NE(clip->samples(), other.find_as<AudioClip>(name)->samples());
  }
}

TEST(SynthTest, loopsJoinWithoutAClick) {
  const Synth synth;
  for (const auto& clip : {synth.engine_loop(), synth.skid_loop(), synth.music_loop()}) {
    SCOPED_TRACE(clip->name());
    const auto& s = clip->samples();
    float largest_step = 0.0F;
    for (std::size_t i = 1; i < s.size(); ++i) {
      largest_step = std::max(largest_step, std::abs(s[i] - s[i - 1]));
    }
    // The join from the last sample back to the first is no rougher than the clip itself.
    EXPECT_LE(std::abs(s.front() - s.back()), largest_step);
  }
}

}  // namespace
}  // namespace tr::test
