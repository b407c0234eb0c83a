#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace tr {

class AssetLibrary;

// The game's own sounds, synthesised at start-up (the game ships no sound files). Every
// clip is mono at kSampleRate, peaks below 1, and depends only on the seed: the same seed
// gives the same samples on every run. Loops (engine, skid, music) join seamlessly end
// to start, so a looping AudioSource plays them without a click.
class Synth {
 public:
  static constexpr int kSampleRate = 22050;
  static constexpr std::uint64_t kDefaultSeed = 0x7472'6173'6852ULL;
  static constexpr int kVoiceVariants = 4;

  explicit Synth(std::uint64_t seed = kDefaultSeed) : seed_(seed) {}

  // A 1-second engine loop at idle; the vehicle raises the source's pitch with revs.
  [[nodiscard]] std::shared_ptr<AudioClip> engine_loop() const;
  // A 1-second loop of tyre squeal.
  [[nodiscard]] std::shared_ptr<AudioClip> skid_loop() const;
  [[nodiscard]] std::shared_ptr<AudioClip> horn() const;
  // Pickup chime (coins, cups, diamonds, gifts).
  [[nodiscard]] std::shared_ptr<AudioClip> coin_chime() const;
  // Cash register chime (cash pickups, checkpoints, rewards).
  [[nodiscard]] std::shared_ptr<AudioClip> cash_chime() const;
  // Speed-camera shutter click with the flash's whine.
  [[nodiscard]] std::shared_ptr<AudioClip> camera_flash() const;
  [[nodiscard]] std::shared_ptr<AudioClip> button_click() const;
  [[nodiscard]] std::shared_ptr<AudioClip> crash_thud() const;
  // A short babble of voice-like syllables, male or female; `variant` 0..kVoiceVariants-1
  // picks one of the lines (other values wrap).
  [[nodiscard]] std::shared_ptr<AudioClip> voice(bool female, int variant) const;
  // An 8-second music loop (four bars at 120 beats per minute).
  [[nodiscard]] std::shared_ptr<AudioClip> music_loop() const;
  // A 1-second loop of the collection arm's hydraulic pump.
  [[nodiscard]] std::shared_ptr<AudioClip> hydraulic_loop() const;
  // A 1-second loop of garbage tumbling into the truck's body.
  [[nodiscard]] std::shared_ptr<AudioClip> trash_rumble_loop() const;
  // Garbage landing in the hopper: a dull crash with rattling bits.
  [[nodiscard]] std::shared_ptr<AudioClip> trash_drop() const;
  // A 3-second loop of quickening beeps while the parking gauge fills.
  [[nodiscard]] std::shared_ptr<AudioClip> parking_beeps() const;

 private:
  std::uint64_t seed_;
};

// Names under which register_synth_clips files the clips, for "asset:Name" references:
// EngineLoop, SkidLoop, Horn, CoinChime, CashChime, CameraFlash, ButtonClick, CrashThud,
// MaleVoice0..3, FemaleVoice0..3, MusicLoop, HydraulicLoop, TrashRumbleLoop, TrashDrop,
// ParkingBeeps.
[[nodiscard]] std::vector<std::string> synth_clip_names();

// Synthesises every clip and adds it to `assets` (replacing clips of the same name).
// Returns how many were added.
int register_synth_clips(AssetLibrary& assets, std::uint64_t seed = Synth::kDefaultSeed);

}  // namespace tr
