/*
 * Opens one output device, on the caller's thread or on a helper thread, and lets SDL's audio
 * thread pull samples through the stored fill function. Both ways begin with Close, so an earlier
 * device or an opening still under way is ended before fill_ is replaced. A background opening
 * leaves its results in the members, and FinishOpening joins the helper before it reads the
 * warning.
 */
#include "platform/sdl/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/log.h"

namespace underdig::sdl {

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open(Fill fill) {
  Close();
  fill_ = std::move(fill);
  std::string warning;
  const bool ok = OpenDevice(warning);
  if (!ok) Log::Warning(warning);
  return ok;
}

void AudioDevice::OpenInBackground(Fill fill) {
  Close();
  fill_ = std::move(fill);
#ifdef __EMSCRIPTEN__
  // No threads in the browser, where opening is quick anyway.
  if (!OpenDevice(warning_)) Log::Warning(warning_);
  warning_.clear();
#else
  opening_ = true;
  done_ = false;
  opener_ = SDL_CreateThread(&AudioDevice::RunOpener, "UnderdigAudioOpen", this);
  // Without a thread the opening runs here, and opening_ goes back to false so that FinishOpening
  // has nothing to join.
  if (!opener_) {
    opening_ = false;
    if (!OpenDevice(warning_)) Log::Warning(warning_);
    warning_.clear();
  }
#endif
}

int AudioDevice::RunOpener(void* self) {
  auto* dev = static_cast<AudioDevice*>(self);
  dev->OpenDevice(dev->warning_);
  // Release pairs with the acquire in Opened: a caller that sees true also sees the members the
  // opener wrote before it.
  dev->done_.store(true, std::memory_order_release);
  return 0;
}

bool AudioDevice::FinishOpening() {
  if (opening_) {
    SDL_WaitThread(opener_, nullptr);
    opener_ = nullptr;
    opening_ = false;
    if (!warning_.empty()) Log::Warning(warning_);
    warning_.clear();
  }
  return IsOpen();
}

bool AudioDevice::OpenDevice(std::string& warning) {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      warning = std::string("AudioDevice:Open : no audio, playing silent : ") + SDL_GetError();
      fill_ = nullptr;
      return false;
    }
    startedSubsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = &AudioDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The mixer works at kRate: SDL resamples when the card wants another rate.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device_ == 0) {
    warning = std::string("AudioDevice:Open : no audio, playing silent : ") + SDL_GetError();
    fill_ = nullptr;
    if (startedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    startedSubsystem_ = false;
    return false;
  }
  channels_ = have.channels;
  rate_ = have.freq;
  // SDL opens the device paused, so channels_ is in place before the first callback reads it.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioDevice::Close() {
  FinishOpening();
  if (device_ != 0) {
    // After this no callback runs any more, so fill_ can be cleared; the other order would pull it
    // from under the audio thread.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  fill_ = nullptr;
  if (startedSubsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    startedSubsystem_ = false;
  }
}

void AudioDevice::Callback(void* self, std::uint8_t* stream, int len) {
  auto* dev = static_cast<AudioDevice*>(self);
  auto* out = reinterpret_cast<float*>(stream);
  const int channels = std::max(1, dev->channels_);
  // 4096 bytes in stereo are 4096 / 4 / 2 = 512 frames.
  const int frames = len / static_cast<int>(sizeof(float)) / channels;
  std::fill(out, out + frames * channels, 0.0f);
  if (dev->fill_) dev->fill_(out, frames, channels);
}

}  // namespace underdig::sdl
