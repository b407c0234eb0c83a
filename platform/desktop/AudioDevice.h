#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tr {

class AudioSystem;

// The sound card: an SDL audio device whose callback, on SDL's audio thread, asks
// the runtime's audio system for each block of interleaved stereo float samples
// (AudioSystem::mix, which takes the listener pose the frame loop published).
// The device must close before the audio system goes; closing waits for a callback
// in progress.
class AudioDevice {
 public:
  // Null, with the reason in `error`, when no sound device opens (the game then runs
  // silent).
  [[nodiscard]] static std::unique_ptr<AudioDevice> open(AudioSystem& audio, std::string& error);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  [[nodiscard]] int sample_rate() const { return sample_rate_; }

 private:
  AudioDevice() = default;
  static void callback(void* user, std::uint8_t* stream, int bytes);

  AudioSystem* audio_ = nullptr;
  std::uint32_t device_ = 0;
  int sample_rate_ = 0;
  bool subsystem_ = false;
};

}  // namespace tr
