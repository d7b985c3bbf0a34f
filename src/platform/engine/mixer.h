#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

namespace underdig::engine {

class AudioSource;
class Scene;
struct AudioClip;

// Mixes the playing AudioSources into float samples. The game thread hands
// over a snapshot once per frame (Sync); the audio thread pulls samples
// (Mix). Both take the same mutex, so the audio thread never sees a source
// the game is changing, and never touches an AudioSource itself.
class Mixer {
 public:
  explicit Mixer(int outputRate = 44100) : outputRate_(outputRate) {}

  // Game thread, end of frame: takes pitch, volume and loop of every source
  // that plays now, starts the ones played again since the last Sync, drops
  // the ones that stopped or are gone, and marks as ended the sources whose
  // clip was mixed to its end.
  void Sync(const std::vector<AudioSource*>& sources);
  // Every AudioSource of a scene in creation order (kept objects included).
  static const std::vector<AudioSource*>& SourcesOf(const Scene& scene);

  // Audio thread: writes frames frames of channels (1 or 2) interleaved
  // samples in -1..1. Pitch resamples the clip with linear interpolation.
  // In stereo a source's pan turns the far side down (1 - |pan|); music
  // sources are ducked by kDuckGain while a one-shot (non-looping) effect
  // plays, eased in and out with time constants kDuckAttack and kDuckRelease
  // (seconds).
  void Mix(float* out, int frames, int channels);

  int OutputRate() const { return outputRate_; }
  int VoiceCount();
  float DuckGain();  ///< the music's gain now, kDuckGain..1

  static constexpr float kDuckGain = 0.56f;  ///< -5 dB
  static constexpr float kDuckAttack = 0.03f;
  static constexpr float kDuckRelease = 0.35f;

 private:
  struct Voice {
    std::uint64_t source = 0;
    std::uint64_t serial = 0;
    const AudioClip* clip = nullptr;
    double position = 0;  ///< in clip samples
    float step = 1;       ///< clip samples per output frame
    float volume = 1;
    float pan = 0;
    bool music = false;
    bool loop = false;
    bool ended = false;
  };

  std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<float> duckCurve_;  ///< the music's gain per frame of the buffer being mixed
  float duck_ = 1;
  int outputRate_;
};

}  // namespace underdig::engine
