/*
 * Carries sound from the frame loop to the device thread. end_frame advances the live sources and
 * publishes an immutable snapshot of their voices, sorted by id; mix picks up the latest one, lets
 * follow match its own playback cursors to it, and adds up the voices. The cursors run on between
 * snapshots and are corrected only when they drift too far. The two mutexes are never held
 * together, so publishing a frame does not wait for mixing.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace tr {

namespace {

// How far the device thread's playback may drift from the frame loop's before it jumps
// to the frame loop's position (a hitch of the device or of the frames).
constexpr double kResyncSeconds = 0.1;

}  // namespace

float AudioSystem::distance_gain(float distance, float min_distance, float max_distance) {
  // The lower bounds keep both divisions below defined: m is above zero, and if big equals m one
  // of the two early returns is taken before 1 - floor could be zero.
  const float m = std::max(min_distance, 1e-3F);
  const float big = std::max(max_distance, m);
  if (distance <= m) {
    return 1.0F;
  }
  if (distance >= big) {
    return 0.0F;
  }
  const float floor = m / big;
  // With m = 1, big = 5 and distance 2, floor is 0.2 and the gain is (0.5 - 0.2) / 0.8 = 0.375.
  return (m / distance - floor) / (1.0F - floor);
}

void AudioSystem::end_frame(Runtime& runtime) {
  // A panel covering the screen (an ad) holds the sound as the game's own pause does.
  const bool paused = runtime.globals().audio_listener_paused || runtime.screen_covered();
  const double seconds = runtime.time().unscaled_delta;
  auto next = std::make_shared<Snapshot>();
  next->paused = paused;
  next->listener = listener_;
  for (AudioSource* source : AudioSource::live_sources()) {
    const Scene* scene = source->object().scene();
    // The list of live sources is shared by the whole process, so sources that belong to another
    // runtime are left for that runtime to advance.
    if (scene == nullptr || &scene->runtime() != &runtime || !source->active_and_enabled()) {
      continue;
    }
    // While paused, voices still go into the snapshot at a standing position, so they keep their
    // cursors and resume where they were.
    if (!paused) {
      source->advance(seconds);
    }
    const float group = source->output ? source->output->effective_volume() : 1.0F;
    const float base = source->mute ? 0.0F : source->volume * group;
    const Vec3 where = source->spatial ? source->object().position() : Vec3(0.0F);
    for (const AudioSource::Voice& voice : source->voices()) {
      AudioClip* clip = voice.clip.get();
      // The device thread shares the clip so it cannot go while it is being mixed.
      std::shared_ptr<Entity> held = clip != nullptr ? clip->weak().lock() : nullptr;
      if (held == nullptr) {
        continue;
      }
      VoiceState state;
      state.id = voice.id;
      state.clip = std::static_pointer_cast<const AudioClip>(std::shared_ptr<const Entity>(std::move(held)));
      state.position = voice.position;
      state.rate = static_cast<double>(std::max(0.01F, source->pitch));
      state.gain = base * voice.volume;
      state.loop = voice.loop;
      state.spatial = source->spatial;
      state.world_position = where;
      state.min_distance = source->min_distance;
      state.max_distance = source->max_distance;
      next->voices.push_back(std::move(state));
    }
  }
  // Voices are gathered in the order their sources were enabled, which need not be the order they
  // started in. follow walks both lists once and relies on rising ids.
  std::sort(next->voices.begin(), next->voices.end(),
            [](const VoiceState& a, const VoiceState& b) { return a.id < b.id; });
  std::shared_ptr<const Snapshot> published = std::move(next);
  {
    const std::lock_guard lock(snapshot_mutex_);
    snapshot_.swap(published);
  }
  // The previous snapshot (in `published`) is released here, outside the lock.
}

std::size_t AudioSystem::voice_count() const {
  const std::lock_guard lock(snapshot_mutex_);
  return snapshot_ != nullptr ? snapshot_->voices.size() : 0;
}

// Rebuilds the cursors in one pass over two id-sorted lists; the caller must hold mix_mutex_. With
// cursors 3, 5, 8 and voices 5, 8, 9, cursor 3 is dropped, 5 and 8 carry over, and 9 starts at the
// snapshot's position.
void AudioSystem::follow(std::shared_ptr<const Snapshot> snapshot) {
  std::vector<Cursor> next;
  next.reserve(snapshot->voices.size());
  std::size_t old = 0;
  for (const VoiceState& v : snapshot->voices) {
    while (old < cursors_.size() && cursors_[old].id < v.id) {
      ++old;
    }
    if (old < cursors_.size() && cursors_[old].id == v.id) {
      Cursor c = cursors_[old];
      double drift = c.position - v.position;
      const double length = v.clip->length_seconds();
      if (v.loop && length > 0.0) {
        // Takes the short way round the loop: in a 1 s loop, a cursor at 0.98 and a snapshot at
        // 0.02 differ by -0.04, not 0.96, and no jump is made.
        drift = std::remainder(drift, length);
      }
      // A finished cursor stays finished, or the end of the clip would sound again while the frame
      // loop still lists the voice.
      if (!c.done && std::abs(drift) > kResyncSeconds) {
        c.position = v.position;
      }
      next.push_back(c);
    } else {
      next.push_back(Cursor{v.id, v.position, false});
    }
  }
  cursors_ = std::move(next);
  // Holding the snapshot also keeps its address from being reused, so the pointer comparison in
  // mix reliably spots a new one.
  followed_ = std::move(snapshot);
}

void AudioSystem::mix(float* out, std::size_t frames, int sample_rate) {
  std::shared_ptr<const Snapshot> snapshot;
  {
    const std::lock_guard lock(snapshot_mutex_);
    snapshot = snapshot_;
  }
  // The lock above must be released by now, because the other overload takes the same
  // non-recursive mutex.
  mix(out, frames, sample_rate, snapshot != nullptr ? snapshot->listener : ListenerPose{});
}

void AudioSystem::mix(float* out, std::size_t frames, int sample_rate, const ListenerPose& listener) {
  if (out == nullptr || frames == 0) {
    return;
  }
  // Clearing first means that every later return leaves silence, and voices can simply be added.
  std::fill(out, out + frames * kChannels, 0.0F);
  if (sample_rate <= 0) {
    return;
  }
  std::shared_ptr<const Snapshot> snapshot;
  {
    const std::lock_guard lock(snapshot_mutex_);
    snapshot = snapshot_;
  }
  const std::lock_guard mixing(mix_mutex_);
  if (snapshot == nullptr) {
    return;
  }
  if (snapshot != followed_) {
    follow(snapshot);
  }
  if (snapshot->paused) {
    return;
  }
  const Vec3 right = listener.rotation * Vec3(1.0F, 0.0F, 0.0F);
  for (std::size_t i = 0; i < snapshot->voices.size(); ++i) {
    const VoiceState& v = snapshot->voices[i];
    Cursor& cursor = cursors_[i];
    const std::vector<float>& samples = v.clip->samples();
    const int clip_rate = v.clip->sample_rate();
    // Also keeps a zero count or clip rate away from the fmod and the division further down.
    if (cursor.done || samples.empty() || clip_rate <= 0) {
      cursor.done = true;
      continue;
    }
    float left_gain = v.gain;
    float right_gain = v.gain;
    if (v.spatial) {
      const Vec3 offset = v.world_position - listener.position;
      const float distance = glm::length(offset);
      const float attenuation = distance_gain(distance, v.min_distance, v.max_distance);
      float pan = 0.0F;
      if (distance > 1e-4F) {
        pan = std::clamp(glm::dot(offset / distance, right), -1.0F, 1.0F);
      }
      // Only the far channel is lowered: a pan of 0.25 gives 0.75 on the left and 1 on the right.
      left_gain *= attenuation * std::min(1.0F, 1.0F - pan);
      right_gain *= attenuation * std::min(1.0F, 1.0F + pan);
    }
    const double count = static_cast<double>(samples.size());
    // Clip samples per output frame: pitch 2 with a 22050 Hz clip on a 44100 Hz device gives a
    // step of 1.
    const double step = v.rate * clip_rate / sample_rate;
    double index = cursor.position * clip_rate;
    if (left_gain == 0.0F && right_gain == 0.0F) {
      // Silent (muted, out of range) voices still move on, as the frame loop's do.
      index += step * static_cast<double>(frames);
    } else {
      for (std::size_t f = 0; f < frames; ++f) {
        if (index >= count) {
          if (!v.loop) {
            break;
          }
          index = std::fmod(index, count);
        }
        const auto i0 = static_cast<std::size_t>(index);
        // After the last sample a loop blends towards its first one; otherwise the last sample is
        // held, which avoids reading past the end.
        const std::size_t i1 = i0 + 1 < samples.size() ? i0 + 1 : (v.loop ? 0 : i0);
        const auto frac = static_cast<float>(index - static_cast<double>(i0));
        const float s = samples[i0] + (samples[i1] - samples[i0]) * frac;
        out[f * kChannels] += s * left_gain;
        out[f * kChannels + 1] += s * right_gain;
        index += step;
      }
    }
    if (index >= count) {
      if (v.loop) {
        index = std::fmod(index, count);
      } else {
        cursor.done = true;
      }
    }
    // Stored in seconds so that follow can compare it with the snapshot's position.
    cursor.position = index / clip_rate;
  }
  for (std::size_t k = 0; k < frames * kChannels; ++k) {
    out[k] = std::clamp(out[k], -1.0F, 1.0F);
  }
}

}  // namespace tr
