/*
 * Opens an AudioDevice in the background, once on SDL's dummy driver and once on a driver name
 * that does not exist, and checks what FinishOpening() reports. The driver is chosen through the
 * environment, so each test sets it before making the device and restores it after the device is
 * gone.
 */
#include "platform/sdl/audio_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/log.h"

namespace underdig::sdl {
namespace {

// Sets SDL_AUDIODRIVER for one test and puts back what was there.
class AudioDriver {
 public:
  explicit AudioDriver(const char* name) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    had_ = old != nullptr;
    // Copied before setenv below, which may invalidate the pointer getenv returned.
    if (had_) old_ = old;
    setenv("SDL_AUDIODRIVER", name, 1);
  }
  ~AudioDriver() {
    if (had_) {
      setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(AudioDeviceTest, OpenedInTheBackgroundItPullsTheFill) {
  AudioDriver driver("dummy");
  // Atomic because the fill may run on another thread while the loop below reads it.
  std::atomic<int> pulls{0};
  AudioDevice device;
  device.OpenInBackground([&pulls](float*, int, int) { ++pulls; });
  ASSERT_TRUE(device.FinishOpening());
  EXPECT_TRUE(device.IsOpen());
  EXPECT_GE(device.Channels(), 1);
  // The dummy card asks for a buffer every 12 ms or so; a few seconds is plenty.
  for (int i = 0; i < 400 && pulls == 0; ++i) SDL_Delay(10);
  EXPECT_GT(pulls.load(), 0);
  device.Close();
  EXPECT_FALSE(device.IsOpen());
}

TEST(AudioDeviceTest, NoCardFoundInTheBackgroundIsToldOnceByTheThreadThatWaits) {
  AudioDriver driver("no_such_driver");
  int warnings = 0;
  bool elsewhere = false;
  const std::thread::id self = std::this_thread::get_id();
  Log::SetSink([&](Log::Level level, std::string_view line) {
    if (level != Log::Level::Warning || line.find("AudioDevice") == std::string_view::npos) return;
    ++warnings;
    elsewhere = elsewhere || std::this_thread::get_id() != self;
  });
  {
    AudioDevice device;
    device.OpenInBackground([](float*, int, int) {});
    EXPECT_FALSE(device.FinishOpening());
    EXPECT_FALSE(device.FinishOpening());  // told once
    // True although FinishOpening() returned false, so Opened() does not mean a card was found.
    EXPECT_TRUE(device.Opened());
  }
  // The sink holds references to this test's locals, so it goes before they do.
  Log::SetSink(nullptr);
  EXPECT_EQ(warnings, 1);
  EXPECT_FALSE(elsewhere);
}

}  // namespace
}  // namespace underdig::sdl
