#pragma once
#include <string>
#include <vector>

namespace underdig::engine {

// A sound in memory: mono samples in -1..1 at sampleRate. Sounds are
// synthesised at start-up; the game ships no audio files.
struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;

  float LengthSeconds() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f;
  }
};

}  // namespace underdig::engine
