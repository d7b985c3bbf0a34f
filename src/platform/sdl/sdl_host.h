#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/sprite.h"

struct SDL_Renderer;
struct SDL_Window;
union SDL_Event;

namespace underdig::sdl {

struct ArgbPage;
class AudioDevice;
class ControllerSet;
class FramePainter;
class TextCache;
class TextureSet;

// The game in a window: an SDL window and renderer, keyboard, mouse, touch
// and game controllers fed into Input, the sound card pulling the engine's
// mixer, and the frame loop. F11 switches full screen, F12 saves a
// screenshot into the data directory.
class SdlHost {
 public:
  struct Options {
    std::string dataDir;   ///< where screenshots go
    std::string fontPath;  ///< empty: the build's font
    int width = 1280;      ///< window size in screen points
    int height = 720;
    bool fullscreen = false;  ///< open filling the display
  };

  explicit SdlHost(Options options);
  // Called each frame after the events were read, before the engine steps,
  // with the measured frame time; returns the time to step, or a negative
  // one to stop. Recorders and replays hook in here.
  void SetBeforeStep(std::function<float(float)> hook) { beforeStep_ = std::move(hook); }
  ~SdlHost();
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Opens the window and the renderer (and the sound card, when there is
  // one). False, with the reason logged, when no window can be had.
  bool Open();
  // Uploads the atlas pages: page i serves Sprite::texture == i.
  bool UploadPages(const std::vector<engine::Image>& pages);
  bool UploadPages(std::vector<ArgbPage> pages);

  // Runs frames until the window closes, or maxFrames frames when it is above
  // 0. On the desktop a loop around Step; in the browser Step is the page's
  // per-frame callback and Run does not return (the page goes on running it).
  void Run(int maxFrames = -1);
  // One frame as the loop runs it: the time since the previous Step (1/60 s
  // for the first), then Frame. False once the window closed or the frame
  // limit is reached.
  bool Step();
  // One pass of the loop: events, input, engine step, drawing, present.
  // False once the player closed the window.
  bool Frame(float frameSeconds);

  engine::Engine& GetEngine() { return engine_; }
  // Waits until the sound card is found or given up (it is looked for after
  // the first frame, or now if that has not been shown yet).
  bool HasSound();
  void ToggleFullscreen();
  bool IsFullscreen() const;
  // Saves what the renderer shows now as screenshot-<n>.png with the first
  // free n; the path written, empty on failure.
  std::string SaveScreenshot();
  // dir/screenshot-<n>.png for the smallest n >= 1 not taken yet.
  static std::string NextScreenshotPath(const std::string& dir);

 private:
  void HandleEvent(const SDL_Event& e);
  void UpdateScreenSize();
  void ReleaseEverything();
  // Opens the controllers and starts looking for the sound card, once.
  void StartDevices();
#ifdef __EMSCRIPTEN__
  void PublishToPage();
#endif

  Options options_;
  std::function<float(float)> beforeStep_;
  engine::Engine engine_;
  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool software_ = false;
  bool vsync_ = false;
  bool quit_ = false;
  int maxFrames_ = -1;
  int framesRun_ = 0;
  bool presented_ = false;       ///< a frame has been shown
  bool devicesStarted_ = false;  ///< controllers and sound card looked for
  std::uint64_t lastStep_ = 0;   ///< performance counter at the previous Step, 0 before the first
  bool screenshotWanted_ = false;
  int drawWidth_ = 0;  ///< renderer output, pixels
  int drawHeight_ = 0;
  float pointScaleX_ = 1;  ///< pixels per window point (high-DPI screens have 2)
  float pointScaleY_ = 1;
  std::unique_ptr<TextureSet> textures_;
  std::unique_ptr<TextCache> texts_;
  std::unique_ptr<FramePainter> painter_;
  std::unique_ptr<ControllerSet> pads_;
  std::unique_ptr<AudioDevice> audio_;
};

}  // namespace underdig::sdl
