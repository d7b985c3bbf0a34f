#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/page_kill_files.h"
#include "platform/engine/scene_manager.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/queued_file_system.h"
#include "platform/random.h"
#include "platform/save_status.h"
#include "platform/save_transaction.h"
#include "platform/sdl/launch_options.h"
#include "platform/sdl/sdl_host.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "scenes/art.h"
#include "scenes/art_dump.h"
#include "scenes/mine_scene.h"
#include "scenes/offline_ads.h"
#include "scenes/scenes.h"

using namespace underdig;

namespace {

std::string DefaultDataDir() {
  char* pref = SDL_GetPrefPath("Underdig", "Underdig");
  if (!pref) return ".";
  std::string dir = pref;
  SDL_free(pref);
  return dir;
}

// Clears the services on every way out, so nothing outlives what it points to.
struct ServicesScope {
  ServicesScope(FileSystem& f, SettingsStore& s, Random& r, AdsService& a) {
    Services::files = &f;
    Services::settings = &s;
    Services::random = &r;
    Services::ads = &a;
  }
  ~ServicesScope() {
    engine::SceneManager::Unload();
    Services::files = nullptr;
    Services::settings = nullptr;
    Services::random = nullptr;
    Services::ads = nullptr;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = sdl::LaunchOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "underdig: %s\n%s", error.c_str(), sdl::LaunchOptions::Usage());
    return 2;
  }
  if (options->help) {
    std::fputs(sdl::LaunchOptions::Usage(), stdout);
    return 0;
  }

  if (!options->dumpArtDir.empty()) {
    const bool ok = DumpArt(options->dumpArtDir);
    if (!ok)
      std::fprintf(stderr, "underdig: could not write every picture into %s\n", options->dumpArtDir.c_str());
    return ok ? 0 : 1;
  }

  const std::string dataDir = options->dataDir.empty() ? DefaultDataDir() : options->dataDir;
#ifdef __EMSCRIPTEN__
  PageKillFiles files(dataDir);
#else
  FileSystem files(dataDir);
#endif
  std::error_code ec;
  if (!std::filesystem::is_directory(files.DataDir(), ec)) {
    // Playing on would lose every save without the player knowing.
    std::fprintf(stderr, "underdig: cannot use the data directory %s\n", files.DataDir().c_str());
    return 1;
  }
  // A data directory that cannot be written is played from as it stands:
  // the saved game is read, nothing is written over it, and the window says
  // that saving is not possible.
  const bool writable = files.CanWrite();
  if (!writable) {
    const int error = files.LastError();
    SaveStatus::SetBlocker(SaveResult::Failure(error ? ProblemOfErrno(error) : SaveProblem::kReadOnly,
                                               "the data directory cannot be written"));
  }
  if (!Log::SetFile(std::filesystem::path(files.DataDir()) / "underdig.log"))
    Log::Warning("underdig: cannot write the log file in " + files.DataDir());
  Log::Info("underdig: data in " + files.DataDir());
  if (!writable)
    Log::Error("underdig: the data directory " + files.DataDir() +
               " cannot be written; nothing will be saved");
  SettingsStore settings(files.PathOf("settings.sqlite3"),
                         writable ? SettingsStore::Access::kReadWrite : SettingsStore::Access::kReadOnly);
  if (SaveStatus::Blocker().Ok() && !settings.WhyNotSaved().empty())
    SaveStatus::SetBlocker(SaveResult::Failure(settings.NotSavedProblem(), settings.WhyNotSaved()));
  // Wall-clock seeding is the host's business; the game only ever sees the Random.
  const auto seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    std::random_device{}();
  Random random(seed);
  // An interrupted save is finished (or dropped) before anything reads the data.
  SaveTransaction::Recover(files, settings);
  OfflineAds ads;  // no advertising network on the desktop: the honest stand-ins
  // The game's own writes of cached files go through a writer thread, so a
  // frame never waits for the disk; it is drained before a save and at exit
  // (after the scene, which is unloaded first, as it is declared later).
#ifdef __EMSCRIPTEN__
  // The browser's files are in memory and it has no threads: written at once.
  ServicesScope services(files, settings, random, ads);
#else
  QueuedFileSystem queuedFiles(files);
  ServicesScope services(queuedFiles, settings, random, ads);
#endif

  MineScene::options.freeCamera = options->freeCamera;
  MineScene::options.arrows = options->arrows;
#ifdef __EMSCRIPTEN__
  // A phone's browser plays with the game's on-screen arrows and map gestures.
  if (EM_ASM_INT({ return navigator.maxTouchPoints > 0 || 'ontouchstart' in window ? 1 : 0; }))
    MineScene::options.arrows = true;
#endif
  RegisterScenes();
  const std::string first = options->scene.empty() ? FirstScene() : options->scene;
  if (!engine::SceneManager::HasScene(first)) {
    std::fprintf(stderr, "underdig: no scene named %s\n", first.c_str());
    return 2;
  }

  sdl::SdlHost::Options hostOptions;
  hostOptions.dataDir = files.DataDir();
  hostOptions.width = options->width;
  hostOptions.height = options->height;
  hostOptions.fullscreen = options->fullscreen;
  sdl::SdlHost host(hostOptions);
  if (!host.Open()) return 1;
  if (!host.UploadPages(Art::Shared().Pages()))
    Log::Error("underdig: some atlas pages could not be uploaded");
  engine::SceneManager::LoadScene(first);
  host.Run(options->frames);
  settings.Commit();
  Log::Info("underdig: bye");
  Log::SetFile({});
  return 0;
}
