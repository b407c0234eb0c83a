#include "platform/audio/AudioSource.h"

#include <algorithm>

namespace tr {

void AudioSource::describe(Describe<AudioSource>& d) {
  d.name("AudioSource");
  d.field("clip", &AudioSource::clip);
  d.field("volume", &AudioSource::volume);
  d.field("pitch", &AudioSource::pitch);
  d.field("loop", &AudioSource::loop);
  d.field("mute", &AudioSource::mute);
  d.field("play_on_start", &AudioSource::play_on_start);
  d.field("spatial", &AudioSource::spatial);
  d.field("output", &AudioSource::output);
  d.handler("play", &AudioSource::play);
  d.handler("stop", &AudioSource::stop);
}

void AudioSource::on_start() {
  if (play_on_start) {
    play();
  }
}

void AudioSource::on_disabled() { stop(); }

void AudioSource::play() {
  // The main clip restarts; one-shots keep sounding over it.
  std::erase_if(voices_, [&](const Voice& v) { return v.clip == clip.get() && v.loop == loop; });
  if (clip) {
    voices_.push_back(Voice{clip, 0.0, 1.0F, loop});
  }
}

void AudioSource::play_once(AudioClip* one_shot, float volume_scale) {
  if (one_shot != nullptr) {
    voices_.push_back(Voice{one_shot, 0.0, volume_scale, false});
  }
}

void AudioSource::stop() { voices_.clear(); }

bool AudioSource::is_playing() const { return !voices_.empty(); }

void AudioSource::advance(double seconds) {
  for (auto& v : voices_) {
    v.position += seconds * static_cast<double>(std::max(0.01F, pitch));
  }
  std::erase_if(voices_, [](Voice& v) {
    const AudioClip* c = v.clip.get();
    if (c == nullptr) {
      return true;
    }
    const double length = c->length_seconds();
    if (v.position < length) {
      return false;
    }
    if (v.loop && length > 0.0) {
      while (v.position >= length) {
        v.position -= length;
      }
      return false;
    }
    return true;
  });
}

}  // namespace tr
