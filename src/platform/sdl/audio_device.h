#pragma once
#include <cstdint>
#include <functional>

namespace underdig::sdl {

// The sound card: 44100 Hz float samples in a small buffer, filled from SDL's
// audio thread by the callback. When no device opens the game runs silent.
class AudioDevice {
 public:
  // Fills frames sample frames of channels interleaved floats.
  using Fill = std::function<void(float* out, int frames, int channels)>;

  static constexpr int kRate = 44100;
  static constexpr int kBufferFrames = 512;  ///< about 12 ms: short enough for sound effects

  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Opens the default device and starts playing. False (with one warning in
  // the log) when there is none; the game then goes on without sound.
  bool Open(Fill fill);
  void Close();
  bool IsOpen() const { return device_ != 0; }
  int Channels() const { return channels_; }
  int Rate() const { return rate_; }

 private:
  static void Callback(void* self, std::uint8_t* stream, int len);

  Fill fill_;
  std::uint32_t device_ = 0;
  int channels_ = 2;
  int rate_ = kRate;
  bool startedSubsystem_ = false;
};

}  // namespace underdig::sdl
