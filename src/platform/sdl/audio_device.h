#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

struct SDL_Thread;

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
  // Opens it as Open does, on a thread of its own on the desktop: finding a
  // sound server or card can take a tenth of a second, and the window need
  // not wait for it. No other SDL subsystem may start or stop meanwhile.
  void OpenInBackground(Fill fill);
  // Whether a background opening has finished (at once when none runs).
  bool Opened() const { return !opening_ || done_.load(std::memory_order_acquire); }
  // Waits for a background opening to finish and logs its warning, if any;
  // true when the device plays.
  bool FinishOpening();
  void Close();
  bool IsOpen() const { return device_ != 0; }
  int Channels() const { return channels_; }
  int Rate() const { return rate_; }

 private:
  static void Callback(void* self, std::uint8_t* stream, int len);
  // Open's work; the warning is kept, not logged, as the log is the main thread's.
  bool OpenDevice(std::string& warning);
  static int RunOpener(void* self);

  Fill fill_;
  std::uint32_t device_ = 0;
  int channels_ = 2;
  int rate_ = kRate;
  bool startedSubsystem_ = false;
  bool opening_ = false;           ///< a background opening was started and not finished
  std::atomic<bool> done_{false};  ///< the background opening has returned
  std::string warning_;            ///< what the background opening had to say
  SDL_Thread* opener_ = nullptr;   ///< an SDL thread, so that SDL frees what it kept for it
};

}  // namespace underdig::sdl
