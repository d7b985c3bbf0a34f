#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace underdig::engine {

// A sound in memory: mono samples at sampleRate, kept as 16-bit values (half
// the memory of floats; the music alone would take 25 MB as floats). Sounds
// are synthesised at start-up as floats in -1..1 and stored with SetSamples;
// the game ships no audio files.
//
// A clip may be made on another thread after the game started: until it is
// made its samples are not read, and it plays as silence held at its start.
struct AudioClip {
  static constexpr float kFullScale = 32767.0f;  ///< stored value of a sample of 1

  std::string name;
  int sampleRate = 44100;
  std::vector<std::int16_t> pcm;  ///< the samples times kFullScale, rounded; read only once made

  // Whether pcm holds the samples; copies keep it.
  struct MadeFlag {
    std::atomic<bool> value{true};
    MadeFlag() = default;
    MadeFlag(const MadeFlag& o) : value(o.value.load()) {}
    MadeFlag& operator=(const MadeFlag& o) {
      value.store(o.value.load());
      return *this;
    }
  };
  MadeFlag made;

  bool Made() const { return made.value.load(std::memory_order_acquire); }
  // Before the clip is shared: its samples come later, through SetSamples.
  void MarkPending() { made.value.store(false, std::memory_order_relaxed); }

  // Stores samples in -1..1 (beyond is clipped); the clip counts as made after.
  void SetSamples(const std::vector<float>& samples) {
    pcm.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) pcm[i] = ToPcm(samples[i]);
    made.value.store(true, std::memory_order_release);
  }
  // Stores samples already made with ToPcm; the clip counts as made after.
  void SetPcm(std::vector<std::int16_t> samples) {
    pcm = std::move(samples);
    made.value.store(true, std::memory_order_release);
  }
  // The stored value of a sample in -1..1 (beyond is clipped).
  static std::int16_t ToPcm(float sample) {
    const float v = sample < -1.0f ? -1.0f : sample > 1.0f ? 1.0f : sample;
    return static_cast<std::int16_t>(v * kFullScale + (v < 0 ? -0.5f : 0.5f));
  }
  std::size_t Size() const { return pcm.size(); }
  // Sample i in -1..1.
  float Sample(std::size_t i) const { return static_cast<float>(pcm[i]) * (1.0f / kFullScale); }
  // Every sample in -1..1 (a copy, for tools and tests).
  std::vector<float> Samples() const {
    std::vector<float> out(pcm.size());
    for (std::size_t i = 0; i < pcm.size(); ++i) out[i] = Sample(i);
    return out;
  }

  float LengthSeconds() const { return sampleRate > 0 ? static_cast<float>(pcm.size()) / sampleRate : 0.0f; }
};

}  // namespace underdig::engine
