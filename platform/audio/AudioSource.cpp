/*
 * Keeps the voices each source is playing and one process-wide list of enabled sources. Enabling a
 * source lists it, disabling stops and unlists it, and the audio system walks that list to find
 * what to advance. play and play_once append a voice at position zero; advance moves the voices on
 * and drops those that have ended.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tr {

namespace {

std::vector<AudioSource*>& registry() {
  static std::vector<AudioSource*> live;
  return live;
}

// Frame durations summed in binary land a hair short of round lengths.
constexpr double kEndTolerance = 1e-9;

std::uint64_t next_voice_id() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

}  // namespace

void AudioSource::describe(Describe<AudioSource>& d) {
  d.name("AudioSource");
  d.field("clip", &AudioSource::clip);
  d.field("volume", &AudioSource::volume);
  d.field("pitch", &AudioSource::pitch);
  d.field("loop", &AudioSource::loop);
  d.field("mute", &AudioSource::mute);
  d.field("play_on_start", &AudioSource::play_on_start);
  d.field("play_on_enable", &AudioSource::play_on_enable);
  d.field("spatial", &AudioSource::spatial);
  d.field("output", &AudioSource::output);
  d.field("min_distance", &AudioSource::min_distance);
  d.field("max_distance", &AudioSource::max_distance);
  d.handler("play", &AudioSource::play);
  d.handler("stop", &AudioSource::stop);
}

AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf<AudioSource>(other),
      clip(other.clip),
      volume(other.volume),
      pitch(other.pitch),
      loop(other.loop),
      mute(other.mute),
      play_on_start(other.play_on_start),
      play_on_enable(other.play_on_enable),
      spatial(other.spatial),
      output(other.output),
      min_distance(other.min_distance),
      max_distance(other.max_distance) {}

// A source may be destroyed while still listed. Erasing it here keeps a dangling pointer out of
// the registry and does nothing if on_disabled has already removed it.
AudioSource::~AudioSource() { std::erase(registry(), this); }

const std::vector<AudioSource*>& AudioSource::live_sources() { return registry(); }

void AudioSource::on_start() {
  if (play_on_start) {
    play();
  }
}

void AudioSource::on_enabled() {
  auto& live = registry();
  if (std::find(live.begin(), live.end(), this) == live.end()) {
    live.push_back(this);
  }
  if (play_on_enable) {
    play();
  }
}

void AudioSource::on_disabled() {
  stop();
  std::erase(registry(), this);
}

void AudioSource::play() {
  // The main clip restarts; one-shots keep sounding over it.
  std::erase_if(voices_, [&](const Voice& v) { return v.clip == clip.get() && v.loop == loop; });
  if (clip) {
    // The fresh id makes AudioSystem treat a restart as a new voice rather than carry on from the
    // old playback position.
    voices_.push_back(Voice{clip, 0.0, 1.0F, loop, next_voice_id()});
  }
}

void AudioSource::play_once(AudioClip* one_shot, float volume_scale) {
  if (one_shot != nullptr) {
    voices_.push_back(Voice{one_shot, 0.0, volume_scale, false, next_voice_id()});
  }
}

void AudioSource::stop() { voices_.clear(); }

bool AudioSource::is_playing() const { return !voices_.empty(); }

void AudioSource::advance(double seconds) {
  for (auto& v : voices_) {
    // The floor keeps a zero or negative pitch creeping forward, so a voice that does not loop
    // still ends.
    v.position += seconds * static_cast<double>(std::max(0.01F, pitch));
  }
  std::erase_if(voices_, [](Voice& v) {
    const AudioClip* c = v.clip.get();
    if (c == nullptr) {
      return true;
    }
    const double length = c->length_seconds();
    if (v.position + kEndTolerance < length) {
      return false;
    }
    if (v.loop && length > 0.0) {
      // The overshoot is kept: a 1 s loop at 1.02 s goes on from 0.02 s. A position of
      // 0.9999999999 also counts as the end, but fmod leaves it unchanged, so the check below sets
      // it to zero.
      v.position = std::fmod(v.position, length);
      if (v.position + kEndTolerance >= length) {
        v.position = 0.0;
      }
      return false;
    }
    return true;
  });
}

}  // namespace tr
