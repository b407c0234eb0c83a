#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"
#include "platform/core/Runtime.h"

namespace tr {

// Where the sound is heard from: usually the active camera.
struct ListenerPose {
  Vec3 position{0.0F};
  Quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
};

// The audio service. On the frame loop (end_frame) it advances every live AudioSource
// by the frame's real duration, unless the global listener pause is on, and publishes
// a snapshot of what is sounding. A sound device thread turns that snapshot into
// samples with mix(); it only takes a lock long enough to pick up the latest snapshot,
// so it never holds up a frame and a frame never holds it up for long.
//
// Gain of a voice in the mix:
//   source volume × one-shot volume × output group volume (AudioMixerGroup::
//   effective_volume) × (source muted ? 0 : 1) × distance attenuation (spatial only).
// Distance attenuation for distance d from the listener, with min m and max M:
//   1 for d ≤ m, 0 for d ≥ M, and (m/d − m/M) / (1 − m/M) between: the inverse-distance
//   fall-off, shifted so that it reaches silence exactly at M.
// Spatial voices are also panned: a source to the listener's right fades out of the
// left channel (gain 1 − pan) and stays full on the right, and the other way round;
// straight ahead both channels are full. Pitch resamples (pitch 2 plays twice as fast,
// an octave up); samples between clip samples are interpolated linearly.
class AudioSystem final : public System {
 public:
  static constexpr int kChannels = 2;  // mix() writes interleaved left, right

  void end_frame(Runtime& runtime) override;

  // The pose used by the mix() overload without one (set by the game each frame).
  void set_listener(const ListenerPose& pose) { listener_ = pose; }
  [[nodiscard]] const ListenerPose& listener() const { return listener_; }

  // Writes `frames` interleaved stereo frames at `sample_rate` into `out`
  // (frames × kChannels floats), each sample clamped to [-1, 1], and moves the voices'
  // playback on by as much. Silence while the listener is paused. One caller at a time
  // (the device thread); safe to call while the frame loop runs.
  void mix(float* out, std::size_t frames, int sample_rate, const ListenerPose& listener);
  void mix(float* out, std::size_t frames, int sample_rate);

  // Voices in the latest snapshot (playing, muted ones included).
  [[nodiscard]] std::size_t voice_count() const;

  // The distance factor described above; exposed for the renderer's debug view and tests.
  [[nodiscard]] static float distance_gain(float distance, float min_distance, float max_distance);

 private:
  struct VoiceState {
    std::uint64_t id = 0;
    std::shared_ptr<const AudioClip> clip;
    double position = 0.0;  // seconds into the clip at the snapshot
    double rate = 1.0;      // pitch
    float gain = 0.0F;      // everything but distance and pan
    bool loop = false;
    bool spatial = false;
    Vec3 world_position{0.0F};
    float min_distance = 1.0F;
    float max_distance = 500.0F;
  };
  struct Snapshot {
    std::vector<VoiceState> voices;  // sorted by id
    bool paused = false;
    ListenerPose listener;
  };
  // The device thread's own playback position of a voice between snapshots.
  struct Cursor {
    std::uint64_t id = 0;
    double position = 0.0;
    bool done = false;
  };

  void follow(std::shared_ptr<const Snapshot> snapshot);

  ListenerPose listener_;
  mutable std::mutex snapshot_mutex_;  // guards snapshot_ only
  std::shared_ptr<const Snapshot> snapshot_;
  std::mutex mix_mutex_;                      // serialises mix(); guards the members below
  std::shared_ptr<const Snapshot> followed_;  // the snapshot cursors_ belongs to
  std::vector<Cursor> cursors_;               // parallel to followed_->voices
};

}  // namespace tr
