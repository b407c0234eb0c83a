#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Asset.h"

namespace tr {

// A sound: mono 32-bit float samples at `sample_rate`. The game's clips are
// synthesised by the game itself (platform/audio/Synth).
class AudioClip final : public Asset {
 public:
  AudioClip(std::string name, std::vector<float> samples, int sample_rate)
      : Asset(std::move(name)), samples_(std::move(samples)), sample_rate_(sample_rate) {}

  [[nodiscard]] const std::vector<float>& samples() const { return samples_; }
  [[nodiscard]] int sample_rate() const { return sample_rate_; }
  [[nodiscard]] double length_seconds() const {
    return sample_rate_ > 0 ? static_cast<double>(samples_.size()) / sample_rate_ : 0.0;
  }

 private:
  std::vector<float> samples_;
  int sample_rate_;
};

}  // namespace tr
