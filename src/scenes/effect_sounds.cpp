#include "scenes/effect_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

namespace underdig {
namespace {

constexpr int kRate = 44100;
constexpr float kTwoPi = 6.28318530718f;

// The same small generator as the music's, with seeds of its own.
struct Lcg {
  std::uint32_t s;
  float Signed() {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 8388608.0f - 1.0f;
  }
};

// One voice of an effect: a sample function of time (seconds) and the
// running state it keeps, summed into the clip.
using Voice = std::function<float(float t)>;

std::vector<float> Render(float seconds, std::initializer_list<Voice> voices) {
  std::vector<float> out(static_cast<size_t>(seconds * kRate), 0.0f);
  for (const Voice& v : voices)
    for (size_t i = 0; i < out.size(); ++i) out[i] += v(static_cast<float>(i) / kRate);
  // A few milliseconds of fade at both ends against clicks.
  const size_t edge = std::min<size_t>(out.size() / 4, 88);
  for (size_t i = 0; i < edge; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(edge);
    out[i] *= g;
    out[out.size() - 1 - i] *= g;
  }
  return out;
}

engine::AudioClip Clip(const char* name, std::vector<float> samples, float peak) {
  float m = 0;
  for (float v : samples) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (float& v : samples) v *= peak / m;
  engine::AudioClip clip;
  clip.name = name;
  clip.sampleRate = kRate;
  clip.SetSamples(samples);
  return clip;
}

float Decay(float t, float rate) { return std::exp(-t * rate); }

// A sine whose frequency glides from f0 to f1 over `glide` seconds.
Voice Sweep(float f0, float f1, float glide, float gain, float decay) {
  auto phase = std::make_shared<float>(0.0f);
  return [=](float t) {
    const float k = std::min(1.0f, t / glide);
    const float f = f0 + (f1 - f0) * k;
    *phase += f / kRate;
    *phase -= std::floor(*phase);
    return gain * Decay(t, decay) * std::sin(kTwoPi * *phase);
  };
}

// A struck ping: a few partials, each dying away, starting at `at` seconds.
Voice Ping(float at, float hz, float gain, float decay, std::initializer_list<float> partials = {1.0f}) {
  std::vector<float> ps(partials);
  return [=](float t) {
    if (t < at) return 0.0f;
    const float u = t - at;
    float v = 0;
    for (size_t k = 0; k < ps.size(); ++k)
      v += std::sin(kTwoPi * hz * ps[k] * u) * Decay(u, decay * (1.0f + 0.5f * static_cast<float>(k))) /
           static_cast<float>(k + 1);
    return gain * v;
  };
}

// Noise through a one-pole low-pass (cut 0..1: its share of each new
// sample) and an optional high-pass, shaped by an envelope of time.
Voice Noise(std::uint32_t seed, float cut, bool highPass, std::function<float(float)> envelope) {
  auto rng = std::make_shared<Lcg>(Lcg{seed});
  auto lp = std::make_shared<float>(0.0f);
  return [=](float t) {
    const float w = rng->Signed();
    *lp += cut * (w - *lp);
    return envelope(t) * (highPass ? w - *lp : *lp);
  };
}

std::vector<engine::AudioClip> MakeAll() {
  std::vector<engine::AudioClip> clips;
  auto add = [&](const char* name, std::vector<float> s, float peak) {
    clips.push_back(Clip(name, std::move(s), peak));
  };
  const float quiet = EffectSounds::kQuietPeak, loud = EffectSounds::kPeak;
  // Bites are short and repeat while drilling; soil crumbles, minerals ring, stone clanks.
  add("sndDrillSoil",
      Render(0.14f,
             {Noise(11, 0.08f, false, [](float t) { return Decay(t, 30); }), Sweep(120, 70, 0.1f, 0.5f, 40)}),
      quiet);
  add("sndDrillMineral",
      Render(0.16f, {Noise(12, 0.3f, false, [](float t) { return 0.6f * Decay(t, 35); }),
                     Ping(0, 1760, 0.35f, 28, {1.0f, 1.5f}), Ping(0.02f, 2640, 0.2f, 30)}),
      quiet);
  add("sndDrillStone",
      Render(0.22f, {Ping(0, 415, 0.6f, 22, {1.0f, 2.76f, 5.4f}), Ping(0, 1130, 0.3f, 35),
                     Noise(13, 0.6f, true, [](float t) { return Decay(t, 120); })}),
      quiet);
  // Into the hold: a quick rising two-note blip.
  add("sndCollect",
      Render(0.2f, {Ping(0, 880, 0.5f, 18, {1.0f, 2.0f}), Ping(0.07f, 1320, 0.5f, 14, {1.0f, 2.0f})}), loud);
  add("sndCoins",
      Render(0.4f, {Ping(0, 2093, 0.5f, 14, {1.0f, 2.7f}), Ping(0.06f, 2637, 0.45f, 14, {1.0f, 2.7f}),
                    Ping(0.12f, 3136, 0.4f, 12, {1.0f, 2.7f})}),
      loud);
  add("sndSale",
      Render(0.8f,
             {Ping(0, 2093, 0.35f, 16, {1.0f, 2.7f}), Ping(0.05f, 2637, 0.3f, 16, {1.0f, 2.7f}),
              Ping(0.1f, 3136, 0.3f, 16, {1.0f, 2.7f}), Ping(0.18f, 1568, 0.7f, 4.5f, {1.0f, 2.0f, 3.0f})}),
      loud);
  // A creak as the lid lifts, then a bright arpeggio.
  add("sndChest",
      Render(0.75f, {[](float t) {
                       if (t > 0.25f) return 0.0f;
                       const float f = 180 + 160 * t / 0.25f + 12 * std::sin(kTwoPi * 23 * t);
                       const float saw = 2.0f * std::fmod(f * t, 1.0f) - 1.0f;
                       return 0.25f * saw * (1.0f - t / 0.25f);
                     },
                     Ping(0.25f, 1047, 0.4f, 8), Ping(0.33f, 1319, 0.4f, 8), Ping(0.41f, 1568, 0.45f, 6)}),
      loud);
  add("sndKey",
      Render(0.32f, {Ping(0, 3520, 0.4f, 20, {1.0f, 1.33f}), Ping(0.08f, 2960, 0.4f, 20, {1.0f, 1.33f}),
                     Ping(0.16f, 3520, 0.3f, 18, {1.0f, 1.33f})}),
      loud);
  // The fuse hisses and crackles; the blast is a falling boom under a roar.
  add("sndFuse",
      Render(0.3f,
             {Noise(14, 0.9f, true,
                    [](float t) { return 0.5f * (0.7f + 0.3f * std::sin(kTwoPi * 37 * t)) * Decay(t, 4); }),
              Noise(15, 0.5f, true, [](float t) { return std::fmod(t, 0.045f) < 0.004f ? 1.0f : 0.0f; })}),
      quiet);
  add("sndBlast",
      Render(1.0f, {Sweep(90, 32, 0.5f, 1.0f, 4.5f),
                    Noise(16, 0.06f, false, [](float t) { return 2.5f * Decay(t, 5); }),
                    Noise(17, 0.5f, false, [](float t) { return 0.4f * Decay(t, 14); })}),
      loud);
  add("sndCrush",
      Render(0.6f, {Sweep(110, 40, 0.25f, 1.0f, 9), Noise(18, 0.15f, false,
                                                          [](float t) {
                                                            const float grit =
                                                                std::fmod(t, 0.06f) < 0.02f ? 1.0f : 0.4f;
                                                            return 1.6f * grit * Decay(t, 7);
                                                          })}),
      loud);
  add("sndStoneLand",
      Render(0.3f,
             {Sweep(95, 45, 0.15f, 1.0f, 14), Noise(19, 0.1f, false, [](float t) { return Decay(t, 18); })}),
      loud);
  // A rush of air that rises and settles.
  add("sndTube",
      Render(0.55f, {[rng = std::make_shared<Lcg>(Lcg{20}), lp = std::make_shared<float>(0.0f),
                      bp = std::make_shared<float>(0.0f)](float t) {
               const float swell = std::sin(3.14159f * t / 0.55f);
               const float cut = 0.04f + 0.25f * swell;
               *lp += cut * (rng->Signed() - *lp);
               *bp += cut * (*lp - *bp);
               return 3.0f * (*lp - *bp) * swell;
             }}),
      loud);
  add("sndTeleport",
      Render(0.65f, {Sweep(330, 1320, 0.55f, 0.6f, 2.5f), Sweep(495, 1980, 0.55f, 0.3f, 2.5f),
                     [](float t) {
                       return 0.15f * std::sin(kTwoPi * 2637 * t) *
                              (0.5f + 0.5f * std::sin(kTwoPi * 18 * t)) * Decay(t, 4);
                     }}),
      loud);
  add("sndClick", Render(0.05f, {Ping(0, 1400, 0.8f, 90, {1.0f, 2.1f})}), quiet);
  return clips;
}

}  // namespace

EffectSounds::EffectSounds() : clips_(MakeAll()) {}

const EffectSounds& EffectSounds::Shared() {
  // Never destroyed: the audio device's thread may still mix these clips
  // while the process exits under it.
  static const EffectSounds* sounds = new EffectSounds;
  return *sounds;
}

}  // namespace underdig
