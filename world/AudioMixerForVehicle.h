#pragma once

#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"

namespace tr {

// Collects the player vehicle's audio sources, routes them to the mixer's "Driving"
// group and mutes or unmutes them as a whole.
class AudioMixerForVehicle final : public ComponentOf<AudioMixerForVehicle> {
 public:
  static void describe(Describe<AudioMixerForVehicle>& d);
  static Instance<AudioMixerForVehicle> instance;

  std::vector<Ref<AudioSource>> audioSource;
  std::vector<Ref<AudioMixerGroup>> group;
  Ref<AudioMixer> Mixer;

  void on_creation() override;

  void PauseCarAudio();
  void ResumeCarAudio();
  Routine FindAudioSources();

 private:
  void apply_mute(bool mute);
  // A pause or resume asked for before the sources are collected is applied to them
  // once they are.
  enum class Pending { None, Mute, Unmute };
  Pending pending_ = Pending::None;
  bool collected_ = false;
};

}  // namespace tr
