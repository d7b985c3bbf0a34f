#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstdlib>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/app_visibility.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/sdl/argb_page.h"
#include "platform/sdl/audio_device.h"
#include "platform/sdl/controller_set.h"
#include "platform/sdl/frame_painter.h"
#include "platform/sdl/text_cache.h"
#include "platform/sdl/texture_set.h"
#include "platform/storage_sync.h"

namespace underdig::sdl {
namespace {

// Physical key positions, so WASD sits under the left hand on any layout.
std::optional<Key> KeyOf(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Enter;
    case SDL_SCANCODE_F11:
      return Key::F11;
    case SDL_SCANCODE_F12:
      return Key::F12;
    case SDL_SCANCODE_0:
      return Key::Digit0;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightCtrl;
    case SDL_SCANCODE_MINUS:
      return Key::Minus;
    case SDL_SCANCODE_EQUALS:
      return Key::Equals;
    case SDL_SCANCODE_COMMA:
      return Key::Comma;
    case SDL_SCANCODE_PERIOD:
      return Key::Period;
    case SDL_SCANCODE_SLASH:
      return Key::Slash;
    default:
      break;
  }
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    // The game's keys are not in the alphabet's order (the first ones came first).
    static constexpr Key kLetters[] = {Key::A, Key::B, Key::C, Key::D, Key::E, Key::F, Key::G, Key::H, Key::I,
                                       Key::J, Key::K, Key::L, Key::M, Key::N, Key::O, Key::P, Key::Q, Key::R,
                                       Key::S, Key::T, Key::U, Key::V, Key::W, Key::X, Key::Y, Key::Z};
    return kLetters[code - SDL_SCANCODE_A];
  }
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)  // SDL orders 1..9 then 0
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDL_SCANCODE_1));
  return std::nullopt;
}

std::optional<int> MouseButtonOf(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return std::nullopt;
  }
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// The game takes no typed text, yet SDL opens X's input method, which reads
// the locale's whole compose table (some 5,000 lines, 10 ms and more) before
// the window can open. While it lives an empty table stands in; the player's
// setting comes back after, for the programs the game starts (a link opened
// in the browser).
class EmptyComposeTable {
 public:
  EmptyComposeTable() {
    const char* old = std::getenv(kName);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(kName, "/dev/null", 1);
  }
  ~EmptyComposeTable() {
    if (had_) {
      setenv(kName, old_.c_str(), 1);
    } else {
      unsetenv(kName);
    }
  }
  EmptyComposeTable(const EmptyComposeTable&) = delete;
  EmptyComposeTable& operator=(const EmptyComposeTable&) = delete;

 private:
  static constexpr const char* kName = "XCOMPOSEFILE";
  bool had_ = false;
  std::string old_;
};
#endif

RuntimePlatform PlatformKind() {
  const std::string name = SDL_GetPlatform();
  if (name == "Android") return RuntimePlatform::Android;
  if (name == "iOS") return RuntimePlatform::IPhone;
  return RuntimePlatform::Desktop;
}

}  // namespace

SdlHost::SdlHost(Options options) : options_(std::move(options)) {}

SdlHost::~SdlHost() {
  // The sound card's thread reads the engine's mixer: stop it first.
  audio_.reset();
  painter_.reset();
  texts_.reset();
  textures_.reset();
  pads_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_Quit();
}

bool SdlHost::Open() {
  {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    const EmptyComposeTable noCompose;
#endif
    sdlStarted_ = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  }
  if (!sdlStarted_) {
    Log::Error(std::string("SdlHost:Open : cannot start video : ") + SDL_GetError());
    return false;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Underdig", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                             options_.height, flags);
  if (!window_) {
    Log::Error(std::string("SdlHost:Open : cannot open the window : ") + SDL_GetError());
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // crisp pixel art
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) {
    Log::Warning(std::string("SdlHost:Open : no accelerated renderer, drawing in software : ") +
                 SDL_GetError());
    // The window surface must be plain memory for the software renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    software_ = true;
  }
  if (!renderer_) {
    Log::Error(std::string("SdlHost:Open : no renderer : ") + SDL_GetError());
    return false;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    software_ = software_ || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The software renderer reports vsync but does not wait for it.
    vsync_ = !software_ && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    Log::Info(std::string("SdlHost:Open : renderer ") + info.name + (vsync_ ? " with vsync" : ""));
  }

  textures_ = std::make_unique<TextureSet>(renderer_);
  texts_ = std::make_unique<TextCache>(renderer_, options_.fontPath);
  texts_->HasFont();  // logs a missing font once at start
  painter_ = std::make_unique<FramePainter>(renderer_, *textures_, *texts_);
  pads_ = std::make_unique<ControllerSet>();  // filled once the first frame is shown

  Input::Reset();
  Input::SetPlatform(PlatformKind());
  Input::SetFullscreen(IsFullscreen());
  UpdateScreenSize();
  return true;
}

bool SdlHost::HasSound() {
  StartDevices();
  return audio_ && audio_->FinishOpening();
}

void SdlHost::StartDevices() {
  if (devicesStarted_ || !renderer_) return;
  devicesStarted_ = true;
  // Pads plugged in before the start are opened here, the ones that come
  // later by their events.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    pads_->OpenAll();
  } else {
    Log::Warning(std::string("SdlHost:Open : no game controllers : ") + SDL_GetError());
  }
  // Finding the sound server or card can take longer than a frame; it goes
  // on beside the frames. SDL does not guard two subsystems starting at once,
  // nor hints changing meanwhile: every other subsystem has started by now.
  audio_ = std::make_unique<AudioDevice>();
  engine::Mixer& mixer = engine_.GetMixer();
  audio_->OpenInBackground(
      [&mixer](float* out, int frames, int channels) { mixer.Mix(out, frames, channels); });
}

bool SdlHost::UploadPages(const std::vector<engine::Image>& pages) {
  if (!textures_) return false;
  bool ok = true;
  for (size_t i = 0; i < pages.size(); ++i) ok = textures_->Upload(static_cast<int>(i), pages[i]) && ok;
  return ok;
}

bool SdlHost::UploadPages(std::vector<ArgbPage> pages) {
  if (!textures_) return false;
  bool ok = true;
  for (size_t i = 0; i < pages.size(); ++i)
    ok = textures_->Upload(static_cast<int>(i), std::move(pages[i])) && ok;
  return ok;
}

void SdlHost::UpdateScreenSize() {
  int w = 0, h = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_GetWindowSize(window_, &ww, &wh);
  if (w <= 0 || h <= 0) return;  // minimised: keep the last size
  drawWidth_ = w;
  drawHeight_ = h;
  pointScaleX_ = ww > 0 ? static_cast<float>(w) / ww : 1.0f;
  pointScaleY_ = wh > 0 ? static_cast<float>(h) / wh : 1.0f;
  Input::SetScreenSize(w, h);
}

void SdlHost::ReleaseEverything() {
  // Keys released while another window has the focus never reach us; without
  // this the robot would drive on by itself.
  for (int k = 0; k < static_cast<int>(Key::Count); ++k)
    if (Input::GetKey(static_cast<Key>(k))) Input::SetKey(static_cast<Key>(k), false);
  for (int b = 0; b < 3; ++b)
    if (Input::GetMouseButton(b)) Input::SetMouseButton(b, false);
  std::vector<Touch> touches;
  for (int i = 0; i < Input::touchCount(); ++i) touches.push_back(Input::GetTouch(i));
  for (const Touch& t : touches)
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
      Input::SetTouch(t.fingerId, t.position, TouchPhase::Canceled);
}

void SdlHost::HandleEvent(const SDL_Event& e) {
  if (pads_ && pads_->HandleEvent(e)) return;
  // Mouse positions come in window points with y down; Input wants pixel
  // centres with y up.
  auto pointer = [this](float x, float y) {
    return Vec2{(x + 0.5f) * pointScaleX_, drawHeight_ - (y + 0.5f) * pointScaleY_};
  };
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseEverything();
#ifdef __EMSCRIPTEN__
      // A hidden tab gets no frames: the game would stand frozen mid-play.
      // (The desktop keeps running when minimised, as recordings expect.)
      if (e.window.event == SDL_WINDOWEVENT_HIDDEN) {
        ReleaseEverything();
        AppVisibility::SetHidden();
      }
#endif
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreenSize();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      if (down && !e.key.repeat) {
        if (e.key.keysym.scancode == SDL_SCANCODE_F11) ToggleFullscreen();
        if (e.key.keysym.scancode == SDL_SCANCODE_F12) screenshotWanted_ = true;
      }
      if (e.key.repeat) break;  // held keys stay down; repeats are no new presses
      if (auto key = KeyOf(e.key.keysym.scancode)) Input::SetKey(*key, down);
      break;
    }
    case SDL_MOUSEMOTION:
      Input::SetMousePosition(pointer(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      Input::SetMousePosition(pointer(e.button.x, e.button.y));
      if (auto b = MouseButtonOf(e.button.button)) Input::SetMouseButton(*b, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are 0..1 of the window, y down.
      const Vec2 p{e.tfinger.x * drawWidth_, drawHeight_ - e.tfinger.y * drawHeight_};
      const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
      Input::SetTouch(static_cast<int>(e.tfinger.fingerId & 0x7fffffff), p, phase);
      break;
    }
    default:
      break;
  }
}

bool SdlHost::Frame(float frameSeconds) {
  if (!renderer_) return false;
  Input::BeginFrame();
  AppVisibility::BeginFrame();
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  if (quit_) return false;
  UpdateScreenSize();
  if (pads_)
    Input::SetControllerAxes(static_cast<float>(pads_->Horizontal()), static_cast<float>(pads_->Vertical()));
  if (beforeStep_) {
    frameSeconds = beforeStep_(frameSeconds);
    if (frameSeconds < 0) return false;
  }

  engine_.Step(frameSeconds);
  float strength = 0, seconds = 0;
  if (Input::TakeRumble(strength, seconds) && pads_) pads_->Rumble(strength, seconds);
  bool full = false;
  if (Input::TakeFullscreenRequest(full) && full != IsFullscreen()) ToggleFullscreen();
  // What this frame committed or saved goes to the browser's storage now,
  // at a frame's end, where the data directory is whole.
  StorageSync::FlushRequested();

  painter_->Paint(engine_.Frame());
  if (screenshotWanted_) {
    screenshotWanted_ = false;
    SaveScreenshot();
  }
  SDL_RenderPresent(renderer_);
  if (!presented_) {
    presented_ = true;
    // Start-up is timed to this line (player_frame_bench).
    Log::Info("SdlHost:Frame : first frame presented");
    // Controllers and the sound card start after it: neither shows in it.
    StartDevices();
  }
  // Its warning, when there is no sound, goes into the log from this thread.
  if (audio_ && audio_->Opened()) audio_->FinishOpening();
#ifdef __EMSCRIPTEN__
  PublishToPage();
#endif
  return !quit_;
}

bool SdlHost::Step() {
  const Uint64 now = SDL_GetPerformanceCounter();
  const float frameSeconds =
      lastStep_ == 0
          ? 1.0f / 60.0f
          : static_cast<float>((now - lastStep_) / static_cast<double>(SDL_GetPerformanceFrequency()));
  lastStep_ = now;
  if (maxFrames_ > 0 && framesRun_ >= maxFrames_) return false;
  ++framesRun_;
  return Frame(frameSeconds) && (maxFrames_ <= 0 || framesRun_ < maxFrames_);
}

#ifdef __EMSCRIPTEN__
// The page can see what is shown: the scene's name and the time of the first
// frame always, the texts drawn with their rectangles (CSS pixels, top left)
// while Module.underdigWatch is set. The browser test reads them.
void SdlHost::PublishToPage() {
  const engine::Scene* scene = engine::SceneManager::Current();
  const std::string name = scene ? scene->Name() : std::string();
  // clang-format off
  const bool watched = EM_ASM_INT({
    if (Module.underdigFirstFrame === undefined) Module.underdigFirstFrame = performance.now();
    Module.underdigScene = UTF8ToString($0);
    Module.underdigFrames = (Module.underdigFrames || 0) + 1;
    return Module.underdigWatch ? 1 : 0;
  }, name.c_str());
  if (!watched) return;
  EM_ASM({ Module.underdigTexts = []; });
  for (const engine::DrawCommand& c : engine_.Frame().commands) {
    if (c.kind != engine::DrawCommand::Kind::Text || c.text.empty()) continue;
    EM_ASM({ Module.underdigTexts.push({text: UTF8ToString($0), x: $1, y: $2, w: $3, h: $4}); }, c.text.c_str(),
           c.dst.x / pointScaleX_, c.dst.y / pointScaleY_, c.dst.w / pointScaleX_, c.dst.h / pointScaleY_);
  }
  // clang-format on
}

namespace {
void StepFromPage(void* host) {
  if (!static_cast<SdlHost*>(host)->Step()) emscripten_cancel_main_loop();
}
}  // namespace

void SdlHost::Run(int maxFrames) {
  maxFrames_ = maxFrames;
  // The browser calls once per display frame; main's stack stays as it is.
  emscripten_set_main_loop_arg(&StepFromPage, this, 0, 1);
}
#else
void SdlHost::Run(int maxFrames) {
  maxFrames_ = maxFrames;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  for (;;) {
    const Uint64 start = SDL_GetPerformanceCounter();
    if (!Step()) break;
    const bool hidden = (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    if (!vsync_ || hidden) {
      // Without vsync (or with nothing to show, where present returns at
      // once) the loop would spin as fast as it can: hold it near 60 Hz.
      const double spent = (SDL_GetPerformanceCounter() - start) / freq;
      if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
    }
  }
}
#endif

bool SdlHost::IsFullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlHost::ToggleFullscreen() {
  if (!window_) return;
  const bool full = IsFullscreen();
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    Log::Warning(std::string("SdlHost:ToggleFullscreen : ") + SDL_GetError());
  Input::SetFullscreen(IsFullscreen());
  UpdateScreenSize();
}

std::string SdlHost::NextScreenshotPath(const std::string& dir) {
  namespace fs = std::filesystem;
  for (int n = 1;; ++n) {
    fs::path p = fs::path(dir) / ("screenshot-" + std::to_string(n) + ".png");
    // Any entry counts as taken, a dangling link too.
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0) continue;
    return errno == ENOENT ? p.string() : std::string();
  }
}

std::string SdlHost::SaveScreenshot() {
  if (!renderer_ || drawWidth_ <= 0 || drawHeight_ <= 0) return {};
  const std::string path = NextScreenshotPath(options_.dataDir.empty() ? "." : options_.dataDir);
  SDL_Surface* shot =
      SDL_CreateRGBSurfaceWithFormat(0, drawWidth_, drawHeight_, 32, SDL_PIXELFORMAT_ABGR8888);
  bool ok =
      shot && !path.empty() &&
      SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, shot->pixels, shot->pitch) == 0;
  if (ok) {
    // The frame's alpha is meaningless on screen; keep the picture opaque.
    for (int y = 0; y < shot->h; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(shot->pixels) + y * shot->pitch);
      for (int x = 0; x < shot->w; ++x) row[x] |= shot->format->Amask;
    }
    ok = IMG_SavePNG(shot, path.c_str()) == 0;
  }
  if (shot) SDL_FreeSurface(shot);
  if (!ok) {
    Log::Warning("SdlHost:SaveScreenshot : cannot write " + path + " : " + SDL_GetError());
    return {};
  }
  Log::Info("SdlHost:SaveScreenshot : " + path);
  return path;
}

}  // namespace underdig::sdl
