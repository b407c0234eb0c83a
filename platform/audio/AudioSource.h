#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Reflection.h"

namespace tr {

// A sound emitter on a scene object. It plays its clip (looping or not) and any
// number of one-shot clips over it; mute silences it without stopping playback. The
// global listener pause holds every source. Headless, playback advances with real time
// so is-playing answers as it would with a sound device.
class AudioSource final : public ComponentOf<AudioSource> {
 public:
  static void describe(Describe<AudioSource>& d);

  void play();
  void play_once(AudioClip* clip, float volume_scale = 1.0F);
  void stop();
  [[nodiscard]] bool is_playing() const;
  // Advances playback positions by `seconds` (called by the audio system each frame).
  void advance(double seconds);

  struct Voice {
    Ref<AudioClip> clip;
    double position = 0.0;  // seconds
    float volume = 1.0F;
    bool loop = false;
  };
  [[nodiscard]] const std::vector<Voice>& voices() const { return voices_; }

  Ref<AudioClip> clip;
  float volume = 1.0F;
  float pitch = 1.0F;
  bool loop = false;
  bool mute = false;
  bool play_on_start = false;
  bool spatial = true;
  Ref<AudioMixerGroup> output;

  void on_start() override;
  void on_disabled() override;

 private:
  std::vector<Voice> voices_;
};

}  // namespace tr
