/*
 * Gathers the vehicle's enabled audio sources shortly after creation and switches their mute flags
 * together. Pause and resume calls may come before the gathering is done; the latest one is
 * remembered and applied at its end.
 */
#include "world/AudioMixerForVehicle.h"

namespace tr {

Instance<AudioMixerForVehicle> AudioMixerForVehicle::instance;

void AudioMixerForVehicle::describe(Describe<AudioMixerForVehicle>& d) {
  d.name("AudioMixerForVehicle");
  d.field("audioSource", &AudioMixerForVehicle::audioSource);
  d.field("group", &AudioMixerForVehicle::group);
  d.field("Mixer", &AudioMixerForVehicle::Mixer);
  d.handler("PauseCarAudio", &AudioMixerForVehicle::PauseCarAudio);
  d.handler("ResumeCarAudio", &AudioMixerForVehicle::ResumeCarAudio);
}

void AudioMixerForVehicle::on_creation() {
  instance = this;
  // The routine reads `group` after its wait, so filling the list below is still in time.
  start_routine(FindAudioSources());
  group.clear();
  if (Mixer) {
    for (AudioMixerGroup* g : Mixer->find_groups("Driving")) {
      group.emplace_back(g);
    }
  }
}

Routine AudioMixerForVehicle::FindAudioSources() {
  co_await wait_seconds(0.2);
  audioSource.clear();
  for (AudioSource* source : object().get_components_in_children<AudioSource>(false)) {
    // Sources disabled at this moment stay out of the list, so they are neither routed nor muted
    // later.
    if (source->enabled()) {
      audioSource.emplace_back(source);
    }
  }
  // Without a mixer or a matching group, the sources get a null output.
  AudioMixerGroup* driving = group.empty() ? nullptr : group.front().get();
  for (auto& source : audioSource) {
    source->output = driving;
  }
  collected_ = true;
  if (pending_ != Pending::None) {
    apply_mute(pending_ == Pending::Mute);
    pending_ = Pending::None;
  }
}

void AudioMixerForVehicle::apply_mute(bool mute) {
  for (auto& source : audioSource) {
    if (source) {
      source->mute = mute;
    }
  }
}

void AudioMixerForVehicle::PauseCarAudio() {
  if (!collected_) {
    pending_ = Pending::Mute;
  }
  apply_mute(true);
}

void AudioMixerForVehicle::ResumeCarAudio() {
  if (!collected_) {
    pending_ = Pending::Unmute;
  }
  apply_mute(false);
}

}  // namespace tr
