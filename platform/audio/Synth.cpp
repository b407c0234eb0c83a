/*
 * Renders the game's sounds from sines, filtered noise and exponential decays. Each Synth method
 * opens its own random stream from the seed, fills a buffer sample by sample, scales it to a
 * chosen peak and wraps it in an AudioClip; the one-second loops also blend an extra tail into
 * their start. Filters and running phases carry state from one sample to the next, so samples must
 * be made in order, and adding or moving a random draw changes the rest of that sound.
 * register_synth_clips renders the whole set and hands it to the asset library.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace tr {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// A double, so that dividing by it never truncates.
constexpr double kRate = Synth::kSampleRate;

// A small, fully specified generator (the standard library's distributions differ
// between library versions, and the clips must not).
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  // The state steps by an odd constant and so visits all 2^64 values before it repeats; the shifts
  // and multiplications scramble a copy. Unsigned overflow wraps by definition, which keeps the
  // sequence the same on every platform.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
  }
  // The top 53 bits fit a double exactly, so the result is at least 0 and always below 1.
  double uniform() { return static_cast<double>(next() >> 11U) * 0x1.0p-53; }
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  float noise() { return static_cast<float>(uniform() * 2.0 - 1.0); }
  // n must be positive; zero would divide by zero. The result lies in 0 to n - 1.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

// Each sound draws from its own stream, so adding a sound never changes another.
Rng stream(std::uint64_t seed, std::uint64_t salt) {
  // One pass through the generator scatters the starting states, so neighbouring salts do not give
  // streams that resemble each other.
  Rng mixer(seed ^ (salt * 0xD1B54A32D192ED03ULL));
  return Rng(mixer.next());
}

// Rounds to the nearest sample, since a product just under a whole number would lose one if
// truncated.
std::size_t samples_for(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }
double time_of(std::size_t i) { return static_cast<double>(i) / kRate; }

// Band-pass with 0 dB gain at the centre.
class BandPass {
 public:
  // A two-pole filter whose bandwidth is roughly centre / q, so a larger q rings more narrowly.
  // All coefficients are divided by a0 in advance, and the previous input has no coefficient
  // because it is zero for this shape.
  BandPass(double centre, double q) {
    const double w0 = kTwoPi * centre / kRate;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2.0 * std::cos(w0) / a0;
    a2_ = (1.0 - alpha) / a0;
  }
  float operator()(float x) {
    const double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older value has to be shifted before the newer one is overwritten. An instance therefore
    // belongs to one signal, fed in order.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
  }

 private:
  double b0_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
  double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

// One-pole smoother: each sample closes the fraction a_ of the gap between z_ and the input. For a
// positive cutoff a_ lies between 0 and 1, so the output never overshoots.
class LowPass {
 public:
  explicit LowPass(double cutoff) : a_(1.0 - std::exp(-kTwoPi * cutoff / kRate)) {}
  float operator()(float x) {
    z_ += a_ * (x - z_);
    return static_cast<float>(z_);
  }

 private:
  double a_;
  double z_ = 0.0;
};

class HighPass {
 public:
  explicit HighPass(double cutoff) : low_(cutoff) {}
  // What the low-pass leaves over is the high part.
  float operator()(float x) { return x - low_(x); }

 private:
  LowPass low_;
};

// Zero before t = 0, so a caller can delay a burst by passing t minus its start time. At t = tau
// the level is down to about 0.37.
double decay(double t, double tau) { return t < 0.0 ? 0.0 : std::exp(-t / tau); }
// Rises over `attack` so that no sound starts with a click.
double attack(double t, double seconds) { return std::clamp(t / seconds, 0.0, 1.0); }
// Note 69 is 440 Hz and 12 notes make an octave, so 81 gives 880 Hz and 57 gives 220 Hz.
double midi_hz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Scales up or down until the loudest sample sits at `peak`, so the gains used inside a sound set
// only the balance of its parts. A silent buffer is left alone, as it would divide by zero.
void normalize(std::vector<float>& samples, float peak) {
  float top = 0.0F;
  for (float s : samples) {
    top = std::max(top, std::abs(s));
  }
  if (top > 0.0F) {
    const float k = peak / top;
    for (float& s : samples) {
      s *= k;
    }
  }
}

// `x` holds `length` + fade samples; the tail is blended into the head, so the last
// sample leads into the first as smoothly as it led into the tail.
void close_loop(std::vector<float>& x, std::size_t length) {
  // The fade must not be longer than `length`. At i = 0 the head is replaced entirely by
  // x[length], the sample that followed the last one kept; halfway through, head and tail count
  // half each.
  const std::size_t fade = x.size() - length;
  for (std::size_t i = 0; i < fade; ++i) {
    const float w = static_cast<float>(i) / static_cast<float>(fade);
    x[i] = x[i] * w + x[length + i] * (1.0F - w);
  }
  x.resize(length);
}

std::shared_ptr<AudioClip> make_clip(const char* name, std::vector<float> samples) {
  return std::make_shared<AudioClip>(name, std::move(samples), Synth::kSampleRate);
}

// Adds `sample` at position `i` of a loop buffer, wrapping past its end.
void add_wrapped(std::vector<float>& loop, std::size_t i, float sample) { loop[i % loop.size()] += sample; }

}  // namespace

// Sums 14 partials from 32 to 448 Hz, makes them throb eight times a second and adds low-passed
// noise.
std::shared_ptr<AudioClip> Synth::engine_loop() const {
  Rng rng = stream(seed_, 1);
  const std::size_t length = samples_for(1.0);
  // Whole-hertz partials over exactly one second repeat exactly; only the noise needs
  // the cross-fade.
  constexpr int kHarmonics = 14;
  constexpr double kFiring = 32.0;
  std::array<double, kHarmonics> amp{};
  std::array<double, kHarmonics> phase{};
  for (int k = 0; k < kHarmonics; ++k) {
    // Partials weaken as 1 / (k + 1), each varied by a random factor between 0.6 and 1. The
    // amplitude and phase draws alternate, so splitting this loop in two would change the sound.
    amp[static_cast<std::size_t>(k)] = (0.6 + 0.4 * rng.uniform()) / (k + 1);
    phase[static_cast<std::size_t>(k)] = rng.uniform();
  }
  const double throb_phase = rng.uniform();
  LowPass rumble(420.0);
  std::vector<float> x(length + samples_for(0.12));
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = time_of(i);
    double s = 0.0;
    for (int k = 0; k < kHarmonics; ++k) {
      s += amp[static_cast<std::size_t>(k)] *
           std::sin(kTwoPi * (kFiring * (k + 1) * t + phase[static_cast<std::size_t>(k)]));
    }
    s *= 1.0 + 0.3 * std::sin(kTwoPi * (8.0 * t + throb_phase));
    s += 0.9 * rumble(rng.noise());
    x[i] = static_cast<float>(s);
  }
  // Runs before normalize, so that the peak is measured on the samples that remain after the
  // blend.
  close_loop(x, length);
  normalize(x, 0.7F);
  return make_clip("EngineLoop", std::move(x));
}

std::shared_ptr<AudioClip> Synth::skid_loop() const {
  Rng rng = stream(seed_, 2);
  const std::size_t length = samples_for(1.0);
  BandPass hiss_low(1900.0, 3.0);
  BandPass hiss_high(3300.0, 4.0);
  // Rounded to whole hertz so that the tone completes full cycles in the one-second loop, as the 6
  // Hz and 11 Hz modulations below do.
  const double squeal = 1200.0 + std::round(rng.range(0.0, 100.0));
  std::vector<float> x(length + samples_for(0.15));
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = time_of(i);
    const float n = rng.noise();
    // The inner sine bends the phase by up to 3 radians six times a second, which moves the pitch
    // by up to 3 × 6 = 18 Hz either way.
    const double tone = std::sin(kTwoPi * squeal * t + 3.0 * std::sin(kTwoPi * 6.0 * t));
    const double flutter = 0.75 + 0.25 * std::sin(kTwoPi * 11.0 * t);
    x[i] = static_cast<float>(flutter * (hiss_low(n) + 0.7 * hiss_high(n) + 0.35 * tone));
  }
  close_loop(x, length);
  normalize(x, 0.7F);
  return make_clip("SkidLoop", std::move(x));
}

// Two tones with eight harmonics each, pushed through tanh so that loud peaks are rounded off
// instead of cut.
std::shared_ptr<AudioClip> Synth::horn() const {
  Rng rng = stream(seed_, 3);
  const double duration = 0.7;
  const std::array<double, 2> tones{370.0 + rng.range(-2.0, 2.0), 466.0 + rng.range(-2.0, 2.0)};
  std::vector<float> x(samples_for(duration));
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = time_of(i);
    double s = 0.0;
    for (double f : tones) {
      for (int k = 1; k <= 8; ++k) {
        s += std::sin(kTwoPi * f * k * t) / k;
      }
    }
    // Fades in over 15 ms and out over the last 80 ms, from 0.62 s. It is applied after tanh, so
    // the clip still begins at zero and closes at almost nothing.
    const double env = attack(t, 0.015) * std::clamp((duration - t) / 0.08, 0.0, 1.0);
    x[i] = static_cast<float>(std::tanh(1.5 * s) * env);
  }
  normalize(x, 0.8F);
  return make_clip("Horn", std::move(x));
}

std::shared_ptr<AudioClip> Synth::coin_chime() const {
  Rng rng = stream(seed_, 4);
  const double second_at = 0.07;
  const double low = 988.0 * rng.range(0.995, 1.005);
  const double high = 1319.0 * rng.range(0.995, 1.005);
  std::vector<float> x(samples_for(0.45));
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = time_of(i);
    double s =
        attack(t, 0.002) * decay(t, 0.05) * (std::sin(kTwoPi * low * t) + 0.2 * std::sin(kTwoPi * 2.0 * low * t));
    if (t >= second_at) {
      // The second note runs on its own clock, so its sine and its attack both start from zero
      // while the first note is still dying away.
      const double u = t - second_at;
      s += attack(u, 0.002) * decay(u, 0.12) * (std::sin(kTwoPi * high * u) + 0.2 * std::sin(kTwoPi * 2.0 * high * u));
    }
    x[i] = static_cast<float>(s);
  }
  normalize(x, 0.8F);
  return make_clip("CoinChime", std::move(x));
}

std::shared_ptr<AudioClip> Synth::cash_chime() const {
  Rng rng = stream(seed_, 5);
  const double bell_at = 0.06;
  // The three tables are read by the same index. The ratios are not whole numbers, which gives a
  // metallic ring rather than a pitched tone, and higher partials die sooner.
  constexpr std::array<double, 3> kRatios{1.0, 2.76, 5.40};
  constexpr std::array<double, 3> kAmps{1.0, 0.5, 0.25};
  constexpr std::array<double, 3> kDecays{0.35, 0.2, 0.1};
  const double base = 2093.0 * rng.range(0.99, 1.01);
  HighPass bright(2500.0);
  std::vector<float> x(samples_for(0.8));
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = time_of(i);
    const float n = rng.noise();
    // Two short noise bursts, at 0 and 0.05 s, the second at 0.7 of the first. The filter runs on
    // every sample, even where the bursts are inaudible, to keep its state continuous.
    double s = 0.8 * bright(n) * (decay(t, 0.004) + 0.7 * decay(t - 0.05, 0.004));
    if (t >= bell_at) {
      const double u = t - bell_at;
      for (std::size_t k = 0; k < kRatios.size(); ++k) {
        s += kAmps[k] * attack(u, 0.002) * decay(u, kDecays[k]) * std::sin(kTwoPi * base * kRatios[k] * u);
      }
    }
    x[i] = static_cast<float>(s);
  }
  normalize(x, 0.8F);
  return make_clip("CashChime", std::move(x));
}

std::shared_ptr<AudioClip> Synth::camera_flash() const {
  Rng rng = stream(seed_, 6);
  const double duration = 0.35;
  HighPass crisp(3000.0);
  double phase = 0.0;
  std::vector<float> x(samples_for(duration));
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = time_of(i);
    const double click = decay(t, 0.003) + 0.7 * decay(t - 0.07, 0.003);
    // The pitch climbs from 2500 to 6000 Hz, so the phase is summed sample by sample; multiplying
    // the current frequency by t would make the pitch climb too fast.
    phase += (2500.0 + 3500.0 * t / duration) / kRate;
    const double whine = 0.15 * decay(t, 0.15) * attack(t, 0.01) * std::sin(kTwoPi * phase);
    x[i] = static_cast<float>(crisp(rng.noise()) * click + whine);
  }
  normalize(x, 0.8F);
  return make_clip("CameraFlash", std::move(x));
}

std::shared_ptr<AudioClip> Synth::button_click() const {
  Rng rng = stream(seed_, 7);
  std::vector<float> x(samples_for(0.05));
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = time_of(i);
    // The noise fades four times faster than the 1800 Hz tone, so it only sharpens the onset.
    x[i] = static_cast<float>(decay(t, 0.006) * std::sin(kTwoPi * 1800.0 * t) + 0.5 * decay(t, 0.0015) * rng.noise());
  }
  normalize(x, 0.6F);
  return make_clip("ButtonClick", std::move(x));
}

std::shared_ptr<AudioClip> Synth::crash_thud() const {
  Rng rng = stream(seed_, 8);
  std::array<double, 3> metal{};
  std::array<double, 3> ring{};
  for (std::size_t k = 0; k < metal.size(); ++k) {
    // Each partial draws its frequency and then its decay time; swapping the two draws changes
    // every crash sound.
    metal[k] = rng.range(400.0, 1500.0);
    ring[k] = rng.range(0.1, 0.3);
  }
  LowPass body(300.0);
  BandPass crunch(2500.0, 1.0);
  double phase = 0.0;
  std::vector<float> x(samples_for(0.9));
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = time_of(i);
    const float n = rng.noise();
    // The thump falls from 80 Hz towards 35 Hz; at 0.12 s it is at about 35 + 45 × 0.37 = 52 Hz.
    phase += (35.0 + 45.0 * decay(t, 0.12)) / kRate;
    double s = attack(t, 0.003) * decay(t, 0.22) * std::sin(kTwoPi * phase);
    // The 300 Hz low-pass removes most of the noise's energy, hence the large factor to bring it
    // back up.
    s += 0.8 * decay(t, 0.1) * body(n) * 4.0;
    s += 0.4 * decay(t, 0.05) * crunch(n);
    for (std::size_t k = 0; k < metal.size(); ++k) {
      s += 0.15 * decay(t, ring[k]) * std::sin(kTwoPi * metal[k] * t);
    }
    x[i] = static_cast<float>(s);
  }
  normalize(x, 0.9F);
  return make_clip("CrashThud", std::move(x));
}

// Speech-like babble: a buzzing sawtooth goes through three parallel band-passes set to a vowel,
// for two to four syllables with short gaps between them.
std::shared_ptr<AudioClip> Synth::voice(bool female, int variant) const {
  // % keeps the sign of its left side, so a negative variant needs the second step: with four
  // variants, -1 becomes -1 + 4 = 3.
  variant = ((variant % kVoiceVariants) + kVoiceVariants) % kVoiceVariants;
  // The offsets 100 and 200 keep the two sets of voices apart from each other and from the salts
  // of the other sounds.
  Rng rng = stream(seed_, (female ? 200U : 100U) + static_cast<std::uint64_t>(variant));
  // Formants of five vowels (Hz): a, e, i, o, u.
  constexpr std::array<std::array<double, 3>, 5> kVowels{{{730.0, 1090.0, 2440.0},
                                                          {530.0, 1840.0, 2480.0},
                                                          {270.0, 2290.0, 3010.0},
                                                          {570.0, 840.0, 2410.0},
                                                          {300.0, 870.0, 2240.0}}};
  constexpr std::array<double, 3> kBandwidths{90.0, 110.0, 150.0};
  constexpr std::array<double, 3> kWeights{1.0, 0.7, 0.35};
  const double formant_scale = female ? 1.17 : 1.0;
  const double base = (female ? 215.0 : 118.0) * rng.range(0.92, 1.08);
  const int syllables = 2 + rng.below(3);
  std::vector<float> x(samples_for(0.02), 0.0F);
  // Counted in cycles and kept outside the syllable loop, so the sawtooth carries on from where
  // the last syllable left it.
  double phase = 0.0;
  for (int s = 0; s < syllables; ++s) {
    const double duration = rng.range(0.09, 0.17);
    const auto& vowel = kVowels[static_cast<std::size_t>(rng.below(static_cast<int>(kVowels.size())))];
    const double glide = rng.range(-0.15, 0.2);
    std::vector<BandPass> formants;
    for (std::size_t k = 0; k < vowel.size(); ++k) {
      const double centre = vowel[k] * formant_scale;
      // Centre over bandwidth gives q: 730 Hz with a 90 Hz band is about 8.1. The filters are
      // rebuilt for each syllable and so start at rest.
      formants.emplace_back(centre, centre / kBandwidths[k]);
    }
    const std::size_t count = samples_for(duration);
    for (std::size_t i = 0; i < count; ++i) {
      const double t = time_of(i);
      const double u = t / duration;
      // The pitch slides by -15 % to +20 % over the syllable, with a 2 % wobble five times a
      // second on top.
      phase += base * (1.0 + glide * u) * (1.0 + 0.02 * std::sin(kTwoPi * 5.0 * t)) / kRate;
      // The fraction of the phase, stretched to -1 to 1, is the sawtooth; a little noise adds
      // breath.
      const float buzz = static_cast<float>(2.0 * (phase - std::floor(phase)) - 1.0) + 0.05F * rng.noise();
      double y = 0.0;
      for (std::size_t k = 0; k < formants.size(); ++k) {
        y += kWeights[k] * formants[k](buzz);
      }
      // Rises over 12 ms and falls over the last 30 ms. Syllables last at least 90 ms, so the two
      // ramps never meet.
      const double env = attack(t, 0.012) * std::clamp((duration - t) / 0.03, 0.0, 1.0);
      x.push_back(static_cast<float>(y * env));
    }
    x.resize(x.size() + samples_for(rng.range(0.025, 0.06)), 0.0F);
  }
  normalize(x, 0.8F);
  static constexpr std::array<const char*, kVoiceVariants> kMale{"MaleVoice0", "MaleVoice1", "MaleVoice2",
                                                                 "MaleVoice3"};
  static constexpr std::array<const char*, kVoiceVariants> kFemale{"FemaleVoice0", "FemaleVoice1", "FemaleVoice2",
                                                                   "FemaleVoice3"};
  const auto index = static_cast<std::size_t>(variant);
  return make_clip(female ? kFemale[index] : kMale[index], std::move(x));
}

// Four bars of four half-second beats make an 8 s loop. Every part is added into the same buffer,
// which is scaled once at the end.
std::shared_ptr<AudioClip> Synth::music_loop() const {
  Rng rng = stream(seed_, 9);
  constexpr double kBeat = 0.5;  // 120 beats per minute
  constexpr int kBars = 4;
  constexpr int kBeatsPerBar = 4;
  // One chord per bar; MIDI notes of its triad.
  constexpr std::array<std::array<int, 3>, kBars> kChords{{{48, 52, 55}, {45, 48, 52}, {41, 45, 48}, {43, 47, 50}}};
  std::vector<float> loop(samples_for(kBeat * kBars * kBeatsPerBar), 0.0F);
  std::array<int, 8> pattern{};
  // Drawn once and reused in all four bars, so the figure repeats while the chords under it
  // change.
  for (int& p : pattern) {
    p = rng.below(3) + (rng.uniform() < 0.25 ? 3 : 0);  // 3..5: an octave up
  }
  // Notes are written wrapped, so tails that run past the end sound at the start.
  auto note = [&](double start, double length, auto&& wave) {
    // `wave` receives the time since the note began, so envelopes and phases start afresh wherever
    // the note is placed.
    const std::size_t first = samples_for(start);
    const std::size_t count = samples_for(length);
    for (std::size_t i = 0; i < count; ++i) {
      add_wrapped(loop, first + i, wave(time_of(i)));
    }
  };
  for (int bar = 0; bar < kBars; ++bar) {
    const auto& chord = kChords[static_cast<std::size_t>(bar)];
    const double bar_start = bar * kBeatsPerBar * kBeat;
    // An octave below the chord's lowest note: 48 - 12 = 36, about 65 Hz.
    const double root = midi_hz(chord[0] - 12);
    for (int beat : {0, 2}) {
      note(bar_start + beat * kBeat, 0.9, [&](double t) {
        const double p = root * t - std::floor(root * t);
        // A triangle wave from the cycle fraction p: 1 at p = 0, 0 at 0.25 and -1 at 0.5.
        const double triangle = 4.0 * std::abs(p - 0.5) - 1.0;
        return static_cast<float>(0.35 * attack(t, 0.005) * decay(t, 0.6) * triangle);
      });
      note(bar_start + beat * kBeat, 0.3, [&](double t) {
        const double f = 50.0 + 90.0 * decay(t, 0.03);
        return static_cast<float>(0.6 * decay(t, 0.15) * std::sin(kTwoPi * f * t));
      });
    }
    for (int beat : {1, 3}) {
      // A new filter for each hit, so no ringing carries over from the last one. Its noise comes
      // from the stream shared with the ticks below, so the order of the notes affects how both
      // sound.
      BandPass snare(1800.0, 0.7);
      note(bar_start + beat * kBeat, 0.2, [&](double t) {
        return static_cast<float>(0.35 * decay(t, 0.07) * snare(rng.noise()) +
                                  0.2 * decay(t, 0.05) * std::sin(kTwoPi * 190.0 * t));
      });
    }
    for (int eighth = 0; eighth < 8; ++eighth) {
      const int p = pattern[static_cast<std::size_t>(eighth)];
      // p % 3 picks the chord note and p >= 3 lifts it an octave: p = 4 in the first bar gives 52
      // + 12 + 12 = 76.
      const double f = midi_hz(chord[static_cast<std::size_t>(p % 3)] + 12 + (p >= 3 ? 12 : 0));
      const double start = bar_start + eighth * kBeat / 2.0;
      note(start, 0.24, [&](double t) {
        double s = 0.0;
        // Odd harmonics at 1 / k approach a square wave, which sounds hollow.
        for (int k = 1; k <= 7; k += 2) {
          s += std::sin(kTwoPi * f * k * t) / k;
        }
        return static_cast<float>(0.18 * attack(t, 0.004) * decay(t, 0.12) * s);
      });
      HighPass tick(6000.0);
      note(start, 0.05, [&](double t) { return static_cast<float>(0.12 * decay(t, 0.015) * tick(rng.noise())); });
    }
  }
  normalize(loop, 0.7F);
  return make_clip("MusicLoop", std::move(loop));
}

std::shared_ptr<AudioClip> Synth::hydraulic_loop() const {
  Rng rng = stream(seed_, 20);
  const std::size_t length = samples_for(1.0);
  LowPass pump(900.0);
  BandPass hiss(2400.0, 2.0);
  std::vector<float> x(length + samples_for(0.15));
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = time_of(i);
    const float n = rng.noise();
    // A motor's hum with its harmonics, the pump's pulse, and oil hissing through valves.
    double s = 0.0;
    for (int k = 1; k <= 5; ++k) {
      s += std::sin(kTwoPi * 110.0 * k * t) / k;
    }
    const double pulse = 0.7 + 0.3 * std::sin(kTwoPi * 8.0 * t);
    // The pulse shapes the hum and the low noise, while the hiss stays steady. Hum and pulse run
    // at whole hertz and so repeat exactly each second.
    x[i] = static_cast<float>(pulse * (0.5 * s + 0.6 * pump(n)) + 0.25 * hiss(n));
  }
  close_loop(x, length);
  normalize(x, 0.55F);
  return make_clip("HydraulicLoop", std::move(x));
}

std::shared_ptr<AudioClip> Synth::trash_rumble_loop() const {
  Rng rng = stream(seed_, 21);
  const std::size_t length = samples_for(1.0);
  LowPass rumble(220.0);
  BandPass rattle(1300.0, 1.5);
  std::vector<float> x(length + samples_for(0.15));
  double knock = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = time_of(i);
    const float n = rng.noise();
    // Random knocks of bags and bottles over a low rumble.
    if (rng.range(0.0, 1.0) < 12.0 / kRate) {
      // The chance per sample is 12 / kRate, so about 12 knocks fall in a second. A new knock
      // replaces what is left of the last one.
      knock = rng.range(0.4, 1.0);
    }
    // Decays per sample, not per second: the level halves in about 460 samples, so another sample
    // rate would change how long a knock lasts.
    knock *= 0.9985;
    x[i] = static_cast<float>(1.2 * rumble(n) * (0.8 + 0.2 * std::sin(kTwoPi * 3.0 * t)) + knock * rattle(n));
  }
  close_loop(x, length);
  normalize(x, 0.6F);
  return make_clip("TrashRumbleLoop", std::move(x));
}

std::shared_ptr<AudioClip> Synth::trash_drop() const {
  Rng rng = stream(seed_, 22);
  LowPass body(180.0);
  BandPass clatter(2000.0, 1.2);
  std::vector<float> x(samples_for(1.2));
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = time_of(i);
    const float n = rng.noise();
    // Zero until 0.08 s, so the clatter follows the thud; it then flutters 17 times a second.
    const double bits = decay(t - 0.08, 0.25) * (0.6 + 0.4 * std::sin(kTwoPi * 17.0 * t));
    x[i] = static_cast<float>(attack(t, 0.005) * decay(t, 0.3) * 3.0 * body(n) + 0.5 * bits * clatter(n));
  }
  normalize(x, 0.85F);
  return make_clip("TrashDrop", std::move(x));
}

std::shared_ptr<AudioClip> Synth::parking_beeps() const {
  Rng rng = stream(seed_, 23);
  const double duration = 3.0;
  const double tone = 1000.0 + std::round(rng.range(0.0, 100.0));
  std::vector<float> x(samples_for(duration));
  // Beeps come faster as the gauge fills: from three a second to about ten.
  double phase = 0.0;
  double beep = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = time_of(i);
    phase += (3.0 + 7.0 * t / duration) / kRate;
    beep = phase - std::floor(phase);
    const double on = beep < 0.35 ? 1.0 : 0.0;
    // `beep` is a fraction of the cycle, not a time, so the rise takes 1 % of a cycle: about 3 ms
    // at the slow start and 1 ms at the end.
    x[i] = static_cast<float>(on * attack(beep, 0.01) * std::sin(kTwoPi * tone * t));
  }
  normalize(x, 0.45F);
  return make_clip("ParkingBeeps", std::move(x));
}

// Lists the names without rendering anything. Names and order have to be kept in step by hand with
// register_synth_clips and the names given to make_clip.
std::vector<std::string> synth_clip_names() {
  std::vector<std::string> names{"EngineLoop", "SkidLoop",    "Horn",        "CoinChime",
                                 "CashChime",  "CameraFlash", "ButtonClick", "CrashThud"};
  for (const char* who : {"MaleVoice", "FemaleVoice"}) {
    for (int v = 0; v < Synth::kVoiceVariants; ++v) {
      names.push_back(who + std::to_string(v));
    }
  }
  names.emplace_back("MusicLoop");
  for (const char* name : {"HydraulicLoop", "TrashRumbleLoop", "TrashDrop", "ParkingBeeps"}) {
    names.emplace_back(name);
  }
  return names;
}

int register_synth_clips(AssetLibrary& assets, std::uint64_t seed) {
  const Synth synth(seed);
  std::vector<std::shared_ptr<AudioClip>> clips{synth.engine_loop(),  synth.skid_loop(),  synth.horn(),
                                                synth.coin_chime(),   synth.cash_chime(), synth.camera_flash(),
                                                synth.button_click(), synth.crash_thud()};
  // Male voices come first, matching the order in synth_clip_names.
  for (bool female : {false, true}) {
    for (int v = 0; v < Synth::kVoiceVariants; ++v) {
      clips.push_back(synth.voice(female, v));
    }
  }
  clips.push_back(synth.music_loop());
  // Elements of a braced list are const, so the loop takes a copy of each pointer and moves that
  // copy.
  for (auto clip : {synth.hydraulic_loop(), synth.trash_rumble_loop(), synth.trash_drop(), synth.parking_beeps()}) {
    clips.push_back(std::move(clip));
  }
  for (auto& clip : clips) {
    assets.add(std::move(clip));
  }
  // Moving the pointers out leaves the vector's length unchanged, so the count is still right
  // here.
  log_info("audio: " + std::to_string(clips.size()) + " synthesised clips registered");
  return static_cast<int>(clips.size());
}

}  // namespace tr
