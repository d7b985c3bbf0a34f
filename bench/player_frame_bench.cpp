// The frames a player sees: the real mine scene (its scene graph, its art,
// its texts) stepped on the headless host and drawn with SDL's renderer into
// a real SDL window, in software, or with OpenGL where the machine has it
// (run under `xvfb-run -a` with SDL_VIDEODRIVER=x11; elsewhere those cases
// are skipped). Scenes: the surface, the mine at row -100 while digging, the
// map view being dragged, the store menu. The floor, in the same run, is a
// frame that clears and presents one full-window opaque texture.
//
// Counters, in fractions of a 16.7 ms frame: `ofFrame` the whole frame (game
// step, drawing, present), `drawOfFrame` the time before the present
// (drawing the list, and for software the pixels themselves), `stepOfFrame`
// the game; `cpuOfFrame` and `cpuDrawOfFrame` the same in this thread's CPU
// time, which other work on a shared machine does not inflate, and
// `cpuBeforePresentOfFrame` the game and the drawing together.
//
// BM_StallFrames: the worst frame of a save among 10,000 stored files, of
// entering a game and of a new game's first start, beside ordinary frames.
// BM_SaveFrames: the worst frame of a save, its disk work on the writer
// thread or (the peer) within the frame, on the real disk or on one that
// takes 5 ms for every flush (a busy disk).
//
// BM_StartUp times the game's start to its first presented frame (the line
// the host logs then) beside SDL_Init, a window and one present alone, both
// from starting a new process. The two take turns, so both meet the same
// load on a shared machine; counters are medians: `seconds` the game,
// `peerSeconds` the peer, `ofPeer` their ratio (and the quickest of each).
// UNDERDIG_BENCH_OTHER_GAME names another build's game to start in the same
// turns (`otherSeconds`, `otherOfPeer`, `otherQuickest`): before and after.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/game_mngr.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/file_system.h"
#include "platform/headless/headless_host.h"
#include "platform/log.h"
#include "platform/queued_file_system.h"
#include "platform/random.h"
#include "platform/sdl/frame_painter.h"
#include "platform/sdl/text_cache.h"
#include "platform/sdl/texture_set.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "robot/roby.h"
#include "scenes/art.h"
#include "scenes/mine_scene.h"
#include "scenes/offline_ads.h"
#include "scenes/scenes.h"
#include "scenes/sounds.h"
#include "scenes/welcome_scene.h"
#include "ui/menu_mngr.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/parcel.h"
#include "world/parcel_file_name.h"
#include "world/parcel_mngr.h"
#include "world/us.h"

extern char** environ;

namespace underdig {
namespace {

using Clock = std::chrono::steady_clock;
using Types = CellInfo::CellTypes;
using Items = CellInfo::CellSubTypes;
using States = Roby::RobyStates;
constexpr double kFrameMs = 1000.0 / 60.0;

double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// CPU time of this thread: on a shared machine the wall clock also counts
// the time others had the core.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The peer of the start-up: run as a new process of this program, it opens
// SDL, a window and a renderer, presents one frame and quits.
const bool kIsWindowPeer = [] {
  if (!std::getenv("UNDERDIG_BENCH_WINDOW_PEER")) return false;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) std::_Exit(2);
  SDL_Window* w = SDL_CreateWindow("peer", 0, 0, 1280, 720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r =
      w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (!r && w) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!r) std::_Exit(3);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  std::fputs("peer presented\n", stderr);
  std::fflush(stderr);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  std::_Exit(0);
}();

enum Renderer { kSoftware = 0, kOpenGl = 1 };
enum Shown { kFloor = 0, kSurface = 1, kMineDigging = 2, kMapView = 3, kStoreMenu = 4 };

// An SDL window with the game's renderer of the asked kind, as the SDL host
// opens it (no vsync, so the present does not wait for the display).
class Window {
 public:
  Window(int w, int h, Renderer kind) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    window_ = SDL_CreateWindow("bench", 0, 0, w, h, 0);
    if (!window_) return;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (kind == kSoftware) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    } else {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
      SDL_RendererInfo info{};
      if (renderer_ && (SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) ||
                        std::string(info.name).find("opengl") == std::string::npos)) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
      }
    }
    if (!renderer_) return;
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    textures_ = std::make_unique<sdl::TextureSet>(renderer_);
    texts_ = std::make_unique<sdl::TextCache>(renderer_, "");
    painter_ = std::make_unique<sdl::FramePainter>(renderer_, *textures_, *texts_);
    const std::vector<engine::Image>& pages = Art::Shared().Pages();
    for (size_t i = 0; i < pages.size(); ++i) textures_->Upload(static_cast<int>(i), pages[i]);
  }
  ~Window() {
    painter_.reset();
    texts_.reset();
    textures_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool Ok() const { return renderer_ != nullptr; }
  SDL_Renderer* Renderer() const { return renderer_; }
  sdl::FramePainter& Painter() { return *painter_; }
  const sdl::TextCache& Texts() const { return *texts_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  int width_ = 0, height_ = 0;
  std::unique_ptr<sdl::TextureSet> textures_;
  std::unique_ptr<sdl::TextCache> texts_;
  std::unique_ptr<sdl::FramePainter> painter_;
};

std::string MakeDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "underdig_player_frame_XXXXXX").string();
  return ::mkdtemp(tmpl.data());
}

// A returning player's game in the mine scene on the headless host, at the
// window's size, on a fresh data directory.
class Game {
 public:
  Game(int w, int h) : dir_(MakeDir()), disk_(dir_), settings_(dir_ + "/settings.sqlite3"), random_(5) {
    Log::SetSink([](Log::Level, std::string_view) {});
    Services::files = &disk_;
    Services::settings = &settings_;
    Services::random = &random_;
    Services::ads = &ads_;
    MineScene::options = {};
    RegisterScenes();
    settings_.SetInt("listSlotGameIds_0", 4);
    settings_.SetInt("iSlotNo", 0);
    settings_.SetInt("g_4_iTutorialNo", 4);
    settings_.Commit();
    host_ = std::make_unique<HeadlessHost>(w, h);
    host_->LoadScene(MineScene::kName);
    host_->PointerMove({static_cast<float>(w) / 2, static_cast<float>(h) * 0.55f});
    host_->StepSeconds(0.5f);
  }
  ~Game() {
    host_.reset();
    engine::SceneManager::Unload();
    Services::files = nullptr;
    Services::settings = nullptr;
    Services::random = nullptr;
    Services::ads = nullptr;
    Log::SetSink({});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  HeadlessHost& host() { return *host_; }

  void Put(int x, int y, Types type, float health) {
    if (!ParcelMngr::ins->GetCell(x, y))
      ParcelMngr::ins->MoveTo(static_cast<float>(x), static_cast<float>(y));
    Cell* c = ParcelMngr::ins->GetCell(x, y);
    if (!c) return;
    CellInfo& ci = *c->cellInfo;
    ci.SetCellType(type, true);
    ci.SetCellSubType(Items::None, true);
    ci.SetHealthMax(health, true);
    ci.SetHealth(health, true);
    ci.SetRevealed(true, true);
    c->SetCellInfo(&ci, x, y);
  }
  // The robot at rest in an open cell at (x, y), the window brought there.
  void RestAt(int x, int y) {
    Put(x, y, Types::Dirt_Bg, 10);
    Roby& r = *Roby::ins;
    r.gameObject->localPosition = {static_cast<float>(x), static_cast<float>(y), 0};
    r.ChangeRobyState(States::Ready);
    r.UpdateCurPos(static_cast<float>(x), static_cast<float>(y));
    ParcelMngr::ins->MoveTo(static_cast<float>(x), static_cast<float>(y));
  }

  // What the player does in this scene, before frame f of it.
  void Act(Shown shown, long f) {
    if (US::ins) US::ins->fFuelRem = US::ins->GetFuelCapacity();
    HeadlessHost& h = *host_;
    const long phase = f % 240;
    switch (shown) {
      case kSurface:  // driving to and fro past the buildings
        h.SetAxes(phase < 120 ? 1.0f : -1.0f, 0);
        break;
      case kMineDigging:  // down through soft soil, a shaft dug afresh every 240 frames
        if (phase == 0) {
          h.SetAxes(0, 0);
          RestAt(3, -100);
          for (int y = -101; y >= -160; --y) Put(3, y, Types::Dirt_0, 1);
        }
        h.SetAxes(0, -1);
        break;
      case kMapView: {  // dragged about
        const engine::Vec2 mid{static_cast<float>(width_) / 2, static_cast<float>(height_) / 2};
        const float k = static_cast<float>(phase % 60);
        if (phase % 60 == 0) h.PointerDown(mid);
        h.PointerMove({mid.x + (phase < 120 ? 6.0f : -6.0f) * k, mid.y + 2.0f * k});
        if (phase % 60 == 59) h.PointerUp({mid.x, mid.y});
        break;
      }
      default:
        break;
    }
  }
  void Enter(Shown shown, int w, int h) {
    width_ = w;
    height_ = h;
    if (shown == kMineDigging) Act(shown, 0);
    if (shown == kMapView) {
      host_->ClickButton("btnMap");
      host_->StepSeconds(1.0f);
    }
    if (shown == kStoreMenu) {
      MenuMngr::ins->ShowStoreMenu();
      host_->StepSeconds(1.0f);
    }
  }

 private:
  std::string dir_;
  FileSystem disk_;
  SettingsStore settings_;
  Random random_;
  OfflineAds ads_;
  std::unique_ptr<HeadlessHost> host_;
  int width_ = 0, height_ = 0;
};

void BM_PlayerFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const auto kind = static_cast<Renderer>(state.range(2));
  const auto shown = static_cast<Shown>(state.range(3));
  Window win(w, h, kind);
  if (!win.Ok()) {
    state.SkipWithError(kind == kOpenGl ? "no OpenGL renderer here" : "no software renderer");
    return;
  }
  double stepMs = 0, drawMs = 0, wholeMs = 0, drawCpuMs = 0, wholeCpuMs = 0, beforePresentCpuMs = 0;
  long frames = 0;
  if (shown == kFloor) {
    SDL_Texture* full = SDL_CreateTexture(win.Renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                          win.Width(), win.Height());
    std::vector<Uint32> pixels(static_cast<size_t>(win.Width()) * win.Height(), 0xff336699u);
    SDL_UpdateTexture(full, nullptr, pixels.data(), win.Width() * 4);
    SDL_SetTextureBlendMode(full, SDL_BLENDMODE_NONE);
    for (auto _ : state) {
      const auto t0 = Clock::now();
      const double c0 = ThreadCpuMs();
      SDL_RenderClear(win.Renderer());
      SDL_RenderCopy(win.Renderer(), full, nullptr, nullptr);
      SDL_RenderFlush(win.Renderer());
      drawMs += MsSince(t0);
      drawCpuMs += ThreadCpuMs() - c0;
      beforePresentCpuMs = drawCpuMs;
      SDL_RenderPresent(win.Renderer());
      wholeMs += MsSince(t0);
      wholeCpuMs += ThreadCpuMs() - c0;
      ++frames;
    }
    SDL_DestroyTexture(full);
  } else {
    Game game(win.Width(), win.Height());
    game.Enter(shown, win.Width(), win.Height());
    // A second of play first: caches filled as in a running game.
    for (long f = 0; f < 60; ++f) {
      game.Act(shown, f);
      game.host().Step();
      win.Painter().Paint(game.host().Frame());
      SDL_RenderPresent(win.Renderer());
    }
    for (auto _ : state) {
      game.Act(shown, 60 + frames);
      const auto t0 = Clock::now();
      const double c0 = ThreadCpuMs();
      game.host().Step();
      const auto t1 = Clock::now();
      const double c1 = ThreadCpuMs();
      win.Painter().Paint(game.host().Frame());
      SDL_RenderFlush(win.Renderer());
      const auto t2 = Clock::now();
      const double c2 = ThreadCpuMs();
      drawCpuMs += c2 - c1;
      beforePresentCpuMs += c2 - c0;
      SDL_RenderPresent(win.Renderer());
      wholeMs += MsSince(t0);
      wholeCpuMs += ThreadCpuMs() - c0;
      stepMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
      drawMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
      ++frames;
    }
    state.counters["commands"] = static_cast<double>(game.host().Frame().commands.size());
    // What the caches hold for this scene, MB.
    state.counters["scaledMB"] = static_cast<double>(win.Painter().ScaledBytes()) / (1 << 20);
    state.counters["textMB"] = static_cast<double>(win.Texts().Bytes()) / (1 << 20);
  }
  const double n = static_cast<double>(std::max<long>(frames, 1));
  state.counters["ofFrame"] = wholeMs / n / kFrameMs;
  state.counters["cpuOfFrame"] = wholeCpuMs / n / kFrameMs;
  state.counters["cpuDrawOfFrame"] = drawCpuMs / n / kFrameMs;
  state.counters["cpuBeforePresentOfFrame"] = beforePresentCpuMs / n / kFrameMs;
  state.counters["drawOfFrame"] = drawMs / n / kFrameMs;
  state.counters["stepOfFrame"] = stepMs / n / kFrameMs;
}
BENCHMARK(BM_PlayerFrame)
    ->ArgNames({"w", "h", "gl", "shown"})
    ->ArgsProduct(
        {{1920}, {1080}, {kSoftware, kOpenGl}, {kFloor, kSurface, kMineDigging, kMapView, kStoreMenu}})
    ->ArgsProduct({{3840}, {2160}, {kSoftware}, {kFloor, kSurface, kMineDigging, kMapView, kStoreMenu}})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// ---- frames that do more than a frame's work ------------------------------

// kFirstStartOneFrame: the first start with its world made in the start's
// one frame, as before it was spread over frames (the peer of kFirstStart).
enum Stall { kSaveAmongStored = 0, kEnterGame = 1, kFirstStart = 2, kFirstStartOneFrame = 3 };

// The real disk, each flush (a write meant to last, a rename, the
// directory's) made to take flushMs longer, as on a busy disk.
class SlowDisk : public FileSystem {
 public:
  SlowDisk(const std::string& dir, int flushMs) : FileSystem(dir), flushMs_(flushMs) {}
  bool WriteAllText(const std::string& path, std::string_view text, Durability durability) override {
    if (durability != Durability::kCached) Wait();
    return FileSystem::WriteAllText(path, text, durability);
  }
  bool SyncFile(const std::string& path) override {
    Wait();
    return FileSystem::SyncFile(path);
  }
  bool Move(const std::string& from, const std::string& to) override {
    Wait();
    return FileSystem::Move(from, to);
  }
  bool SyncDirectory() override {
    Wait();
    return FileSystem::SyncDirectory();
  }

 private:
  void Wait() const {
    if (flushMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(flushMs_));
  }
  int flushMs_;
};

// The game as it runs on the desktop: the writer-thread file system over a
// fresh data directory on the real disk, the scene given, a returning
// player (game 4) or an empty slot. jobsLater false: a save's disk work is
// done within its frame; flushMs slows every flush.
class StallSession {
 public:
  StallSession(bool returning, int storedFiles, const char* scene, bool jobsLater = true, int flushMs = 0)
      : dir_(MakeDir()),
        disk_(dir_, flushMs),
        queued_(disk_, jobsLater),
        settings_(dir_ + "/settings.sqlite3"),
        random_(5) {
    Log::SetSink([](Log::Level, std::string_view) {});
    Services::files = &queued_;
    Services::settings = &settings_;
    Services::random = &random_;
    Services::ads = &ads_;
    MineScene::options = {};
    RegisterScenes();
    if (returning) {
      settings_.SetInt("listSlotGameIds_0", 4);
      settings_.SetInt("iSlotNo", 0);
      settings_.SetInt("g_4_iTutorialNo", 4);
      settings_.Commit();
    }
    // Parcel files of the game from far away, as a long game leaves them.
    for (int k = 0; k < storedFiles; ++k) {
      const std::string name = ParcelFileName::Plain(
          ParcelFileName::For(ParcelFileName::Kind::Game, 4, 10000 + 10 * (k % 100), -1000 - 10 * (k / 100)));
      disk_.WriteAllText(disk_.PathOf(name), "IsExists : True : System.Boolean",
                         FileSystem::Durability::kCached);
    }
    // The music is made behind the first second of a run; these frames come later.
    Sounds::Shared().WaitUntilMade();
    host_ = std::make_unique<HeadlessHost>(1280, 720);
    host_->LoadScene(scene);
    host_->PointerMove({640, 400});
    host_->StepSeconds(1.0f);
    // A game's start may save (its sample tube); that save is not the one timed.
    if (ParcelMngr::ins) ParcelMngr::ins->WaitForSave();
  }
  ~StallSession() {
    host_.reset();
    engine::SceneManager::Unload();
    queued_.Drain();
    Services::files = nullptr;
    Services::settings = nullptr;
    Services::random = nullptr;
    Services::ads = nullptr;
    Log::SetSink({});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  HeadlessHost& host() { return *host_; }
  SettingsStore& Settings() { return settings_; }
  // One frame, its wall time in ms; the most CPU time a frame took is kept.
  double TimedStep() {
    const auto t0 = Clock::now();
    const double c0 = ThreadCpuMs();
    host_->Step();
    worstCpuMs = std::max(worstCpuMs, ThreadCpuMs() - c0);
    return MsSince(t0);
  }
  double worstCpuMs = 0;
  // A press of the named button through the pointer, each frame timed, then
  // `after` more frames; the worst of them.
  double PressTimed(const std::string& name, int after) {
    const engine::Vec2 at = host_->CenterOf(name);
    host_->PointerDown(at);
    double worst = TimedStep();
    host_->PointerUp(at);
    for (int f = 0; f <= after; ++f) worst = std::max(worst, TimedStep());
    // A save told once it has landed: its frames too.
    for (int f = 0; f < 100000 && ParcelMngr::ins && !ParcelMngr::ins->SaveOutcome(); ++f)
      worst = std::max(worst, TimedStep());
    for (int f = 0; f < 3; ++f) worst = std::max(worst, TimedStep());
    host_->PointerMove({640, 400});
    return worst;
  }

 private:
  std::string dir_;
  SlowDisk disk_;
  QueuedFileSystem queued_;
  SettingsStore settings_;
  Random random_;
  OfflineAds ads_;
  std::unique_ptr<HeadlessHost> host_;
};

// The worst frame of a save among 10,000 stored files, of entering a
// returning player's game from the slot menu, and of a new game's first
// start (its 72 parcels prepared over frames, or in one as before, and
// saved), each beside the median of 120 ordinary frames of the same session. Wall time of the game's step
// (the drawing is the same as in any frame), on the real file system, and the most CPU time a frame took
// (`worstCpuOfFrame`, which waits on the disk do not count in). looksOnce 0 chooses each cell's look as each
// cell of a block comes in, the way it was done before (the peer).
void BM_StallFrames(benchmark::State& state) {
  const auto stall = static_cast<Stall>(state.range(0));
  const bool firstStart = stall == kFirstStart || stall == kFirstStartOneFrame;
  Parcel::bLooksOnce = state.range(1) != 0;
  GameMngr::bStartInOneFrame = stall == kFirstStartOneFrame;
  std::vector<double> worst, ordinary;
  double worstCpu = 0;
  for (auto _ : state) {
    StallSession s(!firstStart, stall == kSaveAmongStored ? 10000 : 0,
                   stall == kSaveAmongStored ? MineScene::kName : WelcomeScene::kName);
    for (int f = 0; f < 120; ++f) ordinary.push_back(s.TimedStep());
    if (stall == kSaveAmongStored) {
      for (int k = 0; k < 5; ++k) {
        // At the home building, its button opens the save dialog.
        Roby::ins->gameObject->localPosition.x = 8;
        s.host().Step();
        if (!s.host().ClickButton("btnAction")) state.SkipWithError("no home building button");
        s.host().StepSeconds(1.0f);
        US::ins->iCoinCount = 1000 + k;  // told apart in the store once saved
        worst.push_back(s.PressTimed("btnMenuSaveOk", 30));
        s.host().StepSeconds(1.0f);
        s.host().ClickButton("btnShowInfOk");  // "Game Saved" read
        s.host().StepSeconds(1.0f);
        if (s.Settings().GetInt("g_4_iCoinCount", -1) != 1000 + k)
          state.SkipWithError("the save did not happen");
      }
    } else {
      if (stall == kEnterGame) {
        // The game started once (its world prepared and saved), then back
        // to the slot menu as quitting goes: entering it now loads it.
        s.PressTimed("btnSlot0", 180);
        engine::SceneManager::LoadScene(WelcomeScene::kName);
        s.host().StepSeconds(1.0f);
        s.worstCpuMs = 0;
      }
      worst.push_back(s.PressTimed("btnSlot0", 180));
    }
    worstCpu = std::max(worstCpu, s.worstCpuMs);
  }
  Parcel::bLooksOnce = true;
  GameMngr::bStartInOneFrame = false;
  std::sort(ordinary.begin(), ordinary.end());
  const double median = ordinary.empty() ? 0 : ordinary[ordinary.size() / 2];
  const double w = worst.empty() ? 0 : *std::max_element(worst.begin(), worst.end());
  state.counters["worstOfFrame"] = w / kFrameMs;
  state.counters["ordinaryOfFrame"] = median / kFrameMs;
  state.counters["worstCpuOfFrame"] = worstCpu / kFrameMs;
}
BENCHMARK(BM_StallFrames)
    ->ArgNames({"stall", "looksOnce"})
    ->ArgsProduct({{kSaveAmongStored, kEnterGame, kFirstStart, kFirstStartOneFrame}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The worst frame of five saves among 10,000 stored files beside the median
// ordinary frame, the save's disk work on the writer thread (later 1) or
// within its frame (later 0, as before), each flush slowed by flushMs.
void BM_SaveFrames(benchmark::State& state) {
  const bool later = state.range(0) != 0;
  const int flushMs = static_cast<int>(state.range(1));
  std::vector<double> worst, ordinary;
  double worstCpu = 0;
  for (auto _ : state) {
    StallSession s(true, 10000, MineScene::kName, later, flushMs);
    for (int f = 0; f < 120; ++f) ordinary.push_back(s.TimedStep());
    for (int k = 0; k < 5; ++k) {
      Roby::ins->gameObject->localPosition.x = 8;
      s.host().Step();
      if (!s.host().ClickButton("btnAction")) state.SkipWithError("no home building button");
      s.host().StepSeconds(1.0f);
      US::ins->iCoinCount = 2000 + k;
      worst.push_back(s.PressTimed("btnMenuSaveOk", 30));
      s.host().StepSeconds(1.0f);
      s.host().ClickButton("btnShowInfOk");
      s.host().StepSeconds(1.0f);
      if (s.Settings().GetInt("g_4_iCoinCount", -1) != 2000 + k)
        state.SkipWithError("the save did not happen");
    }
    worstCpu = std::max(worstCpu, s.worstCpuMs);
  }
  std::sort(ordinary.begin(), ordinary.end());
  state.counters["worstOfFrame"] = *std::max_element(worst.begin(), worst.end()) / kFrameMs;
  state.counters["ordinaryOfFrame"] = ordinary[ordinary.size() / 2] / kFrameMs;
  state.counters["worstCpuOfFrame"] = worstCpu / kFrameMs;
}
BENCHMARK(BM_SaveFrames)
    ->ArgNames({"later", "flushMs"})
    ->ArgsProduct({{0, 1}, {0, 5}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// Wall time from starting a new process (with extra environment) until it
// writes a line holding `mark` on standard error; -1 when it never does.
// The process then runs to its end.
double MsUntilLine(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                   const std::string& mark) {
  std::vector<std::string> envText(extraEnv);
  for (char** e = environ; *e; ++e) envText.emplace_back(*e);
  std::vector<char*> env, argv;
  for (std::string& s : envText) env.push_back(s.data());
  env.push_back(nullptr);
  std::vector<std::string> a(args);
  for (std::string& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto t0 = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  double ms = -1;
  std::string seen;
  char buf[4096];
  for (ssize_t n; spawned == 0 && (n = read(fds[0], buf, sizeof buf)) > 0;) {
    seen.append(buf, static_cast<size_t>(n));
    if (ms < 0 && seen.find(mark) != std::string::npos) ms = MsSince(t0);
  }
  close(fds[0]);
  int status = 0;
  if (spawned == 0) waitpid(pid, &status, 0);
  return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each iteration starts the game and the peer (SDL_Init, a window, one
// present), in turns of order; the iteration's time is the game's.
void BM_StartUp(benchmark::State& state) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string game = (std::filesystem::path(self).parent_path() / "underdig").string();
  const std::string dir = MakeDir();
  // Another build of the game to compare with, started in the same turns.
  const char* otherPath = std::getenv("UNDERDIG_BENCH_OTHER_GAME");
  const std::string other = otherPath ? otherPath : "";
  std::vector<double> games, peers, others;
  for (auto _ : state) {
    double gameMs = -1, peerMs = -1, otherMs = 0;
    const int turns = other.empty() ? 2 : 3;
    for (int k = 0; k < turns; ++k) {
      const int who = (k + static_cast<int>(games.size())) % turns;
      if (who == 0) {
        gameMs = MsUntilLine({game, "--data", dir, "--frames", "1"}, {}, "first frame presented");
      } else if (who == 1) {
        peerMs = MsUntilLine({self}, {"UNDERDIG_BENCH_WINDOW_PEER=1"}, "peer presented");
      } else {
        otherMs = MsUntilLine({other, "--data", dir, "--frames", "1"}, {}, "first frame presented");
      }
    }
    if (gameMs < 0 || peerMs < 0 || otherMs < 0) {
      state.SkipWithError(gameMs < 0   ? "the game failed"
                          : peerMs < 0 ? "the peer failed"
                                       : "the other failed");
      break;
    }
    games.push_back(gameMs);
    peers.push_back(peerMs);
    if (!other.empty()) others.push_back(otherMs);
    state.SetIterationTime(gameMs / 1000.0);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (games.empty()) return;
  state.counters["seconds"] = Median(games) / 1000.0;
  state.counters["peerSeconds"] = Median(peers) / 1000.0;
  state.counters["ofPeer"] = Median(games) / Median(peers);
  state.counters["quickest"] = *std::min_element(games.begin(), games.end()) / 1000.0;
  state.counters["peerQuickest"] = *std::min_element(peers.begin(), peers.end()) / 1000.0;
  if (others.empty()) return;
  state.counters["otherSeconds"] = Median(others) / 1000.0;
  state.counters["otherOfPeer"] = Median(others) / Median(peers);
  state.counters["otherQuickest"] = *std::min_element(others.begin(), others.end()) / 1000.0;
}
BENCHMARK(BM_StartUp)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace underdig
