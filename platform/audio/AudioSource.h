#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Reflection.h"

namespace tr {

// A sound emitter on a scene object. It plays its clip (looping or not) and any
// number of one-shot clips over it; mute silences it without stopping playback. The
// global listener pause holds every source. Headless, playback advances with real time
// so is-playing answers as it would with a sound device.
//
// A spatial source sounds from its object's world position: full volume up to
// `min_distance` from the listener, fading to silence at `max_distance` (see
// AudioSystem for the curve). The audio system advances every live source each frame.
class AudioSource final : public ComponentOf<AudioSource> {
 public:
  static void describe(Describe<AudioSource>& d);

  AudioSource() = default;
  AudioSource(const AudioSource& other);
  AudioSource& operator=(const AudioSource&) = delete;
  ~AudioSource() override;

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
    // Unique for the run; the mixer follows a voice across frames by it.
    std::uint64_t id = 0;
  };
  [[nodiscard]] const std::vector<Voice>& voices() const { return voices_; }

  // Sources that are enabled on an active object, in the order they became so (for
  // the audio system; main thread only).
  [[nodiscard]] static const std::vector<AudioSource*>& live_sources();

  Ref<AudioClip> clip;
  float volume = 1.0F;
  float pitch = 1.0F;
  bool loop = false;
  bool mute = false;
  bool play_on_start = false;
  // Plays each time the source becomes live (its object shown again, say), where
  // play_on_start plays only the first time.
  bool play_on_enable = false;
  bool spatial = true;
  Ref<AudioMixerGroup> output;
  float min_distance = 1.0F;
  float max_distance = 500.0F;

  void on_start() override;
  void on_enabled() override;
  void on_disabled() override;

 private:
  // A copy (template copy) starts silent, like a freshly placed source.
  std::vector<Voice> voices_;
};

}  // namespace tr
