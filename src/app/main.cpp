#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/page_kill_files.h"
#include "autoplay/replay_feed.h"
#include "autoplay/replay_player.h"
#include "autoplay/state_hash.h"
#include "platform/engine/scene_manager.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/queued_file_system.h"
#include "platform/random.h"
#include "platform/replay.h"
#include "platform/replay_recorder.h"
#include "platform/save_status.h"
#include "platform/save_transaction.h"
#include "platform/sdl/argb_page.h"
#include "platform/sdl/launch_options.h"
#include "platform/sdl/sdl_host.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "scenes/art.h"
#include "scenes/art_dump.h"
#include "scenes/mine_scene.h"
#include "scenes/offline_ads.h"
#include "scenes/scenes.h"
#include "scenes/services_scope.h"

using namespace underdig;

#ifdef __EMSCRIPTEN__
// The browser test's look at the game: what a save keeps (profile, hold and
// every game file) as a hash, by parts and file by file, in Module.underdigSave.
extern "C" EMSCRIPTEN_KEEPALIVE void underdig_publish_save_hash() {
  const std::string hash = StateHash::Of().Text();
  char save[17];
  std::snprintf(save, sizeof save, "%016llx", static_cast<unsigned long long>(StateHash::OfSave()));
  const std::string parts = StateHash::SaveParts();
  const std::string record = StateHash::SaveRecord();
  // clang-format off
  EM_ASM({
    Module.underdigSave = {};
    Module.underdigSave.save = UTF8ToString($0);
    Module.underdigSave.parts = UTF8ToString($1);
    Module.underdigSave.whole = UTF8ToString($2);
    Module.underdigSave.record = UTF8ToString($3);
  }, save, parts.c_str(), hash.c_str(), record.c_str());
  // clang-format on
}
#endif

namespace {

std::string DefaultDataDir() {
  char* pref = SDL_GetPrefPath("Underdig", "Underdig");
  if (!pref) return ".";
  std::string dir = pref;
  SDL_free(pref);
  return dir;
}

// A recorded run plays from an empty data directory, and so does its replay:
// the one named, when it is empty or new, else a fresh temporary one that
// goes when the run ends.
struct FreshDataDir {
  std::string path;
  bool temporary = false;
  ~FreshDataDir() {
    std::error_code ec;
    if (temporary) std::filesystem::remove_all(path, ec);
  }
  bool Make(const std::string& named, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!named.empty()) {
      fs::create_directories(named, ec);
      if (!fs::is_directory(named, ec) || !fs::is_empty(named, ec)) {
        error = "recording and replaying need an empty data directory; " + named + " is not one";
        return false;
      }
      path = named;
      return true;
    }
    std::string pattern = (fs::temp_directory_path(ec) / "underdig-run-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      error = "cannot make a temporary data directory";
      return false;
    }
    path = pattern;
    temporary = true;
    return true;
  }
};

std::string HashLine(std::int64_t frame, const StateHash& h) {
  return "frame " + std::to_string(frame) + " hash " + h.Text() + "\n";
}

// --dump-art: every picture as PNG, then quit.
int DumpArtMode(const sdl::LaunchOptions& options) {
  const bool ok = DumpArt(options.dumpArtDir);
  if (!ok)
    std::fprintf(stderr, "underdig: could not write every picture into %s\n", options.dumpArtDir.c_str());
  return ok ? 0 : 1;
}

// The shared atlas's pages, as the window's textures take them.
std::vector<sdl::ArgbPage> AtlasPages() {
  std::vector<sdl::ArgbPage> pages;
  for (const engine::Image& page : Art::Shared().Pages()) pages.push_back(sdl::ArgbPage::Of(page));
  return pages;
}

// --replay FILE: the recording, or no value after saying why.
std::optional<Replay> ReadReplay(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "underdig: cannot read %s\n", path.c_str());
    return std::nullopt;
  }
  std::string error;
  auto replay = Replay::Read(text.str(), error);
  if (!replay) std::fprintf(stderr, "underdig: %s: %s\n", path.c_str(), error.c_str());
  return replay;
}

// --replay FILE --headless: plays the recording as fast as it goes and says
// whether it met every hash it kept.
int ReplayHeadless(const Replay& replay, const sdl::LaunchOptions& options, SettingsStore& settings) {
  const auto outcome = ReplayPlayer::Play(
      replay, options.hashEvery,
      [](std::int64_t frame, const StateHash& h) { std::fputs(HashLine(frame, h).c_str(), stdout); });
  settings.Commit();
  if (!outcome.ok) {
    std::fprintf(stderr, "underdig: the replay differs from its recording: %s\n", outcome.error.c_str());
    return 1;
  }
  std::printf("replay: %lld frames, %lld recorded hashes matched\n", static_cast<long long>(outcome.frames),
              static_cast<long long>(outcome.checked));
  return 0;
}

// The game in a window: played, recorded (--record) or a recording shown
// again (--replay), from the scene first.
int PlayInWindow(const sdl::LaunchOptions& options, const Replay* replay, const std::string& first,
                 const std::string& dataDir, std::uint64_t seed, SettingsStore& settings) {
  sdl::SdlHost::Options hostOptions;
  hostOptions.dataDir = dataDir;
  hostOptions.width = replay ? replay->width : options.width;
  hostOptions.height = replay ? replay->height : options.height;
  hostOptions.fullscreen = options.fullscreen;
  std::optional<ReplayFeed> feed;
  std::unique_ptr<ReplayRecorder> recorder;
  std::function<float(float)> beforeStep;
  if (replay) {
    feed.emplace(*replay);
    beforeStep = [&feed, &options](float) {
      const auto seconds = feed->Next();
      if (seconds && Replay::HashDue(feed->Frames() - 1, options.hashEvery))
        std::fputs(HashLine(feed->Frames() - 1, StateHash::Of()).c_str(), stdout);
      return seconds ? *seconds : -1.0f;
    };
  } else if (!options.recordFile.empty()) {
    beforeStep = [&recorder](float seconds) {
      recorder->EndFrame(seconds);
      return seconds;
    };
  }
  sdl::SdlHost host(hostOptions);
  host.SetBeforeStep(beforeStep);
#ifdef __EMSCRIPTEN__
  if (!host.Open()) return 1;
  std::vector<sdl::ArgbPage> pages = AtlasPages();
#else
  // The atlas is drawn while SDL opens the window and its GL context, which
  // stay on this thread.
  std::future<std::vector<sdl::ArgbPage> > drawing = std::async(std::launch::async, AtlasPages);
  if (!host.Open()) return 1;
  std::vector<sdl::ArgbPage> pages = drawing.get();
#endif
  if (!host.UploadPages(std::move(pages))) Log::Error("underdig: some atlas pages could not be uploaded");
  Art::DropSharedPixels();  // the window holds its own copy (4 MB)
  if (replay) {
    // The recording owns the input now; the window only shows the run.
    Input::SetHostMuted(true);
    Input::SetPlatform(replay->platform);
    Input::Apply({InputEvent::Kind::ScreenSize, replay->width, replay->height});
  } else if (!options.recordFile.empty()) {
    recorder = std::make_unique<ReplayRecorder>(seed, first, [] { return StateHash::Of().WholeAndParts(); });
  }
  engine::SceneManager::LoadScene(first);
  host.Run(options.frames);
  settings.Commit();
  int status = 0;
  if (feed) {
    Input::SetHostMuted(false);
    if (!feed->Finish()) {
      std::fprintf(stderr, "underdig: the replay differs from its recording: %s\n", feed->Error().c_str());
      status = 1;
    }
    std::fputs(HashLine(feed->Frames(), StateHash::Of()).c_str(), stdout);
  }
  if (recorder) {
    recorder->AddHash(StateHash::Of().Whole(), StateHash::Of().PartList());
    std::fputs(HashLine(recorder->Frames(), StateHash::Of()).c_str(), stdout);
    if (!FileSystem::WriteReplacing(options.recordFile, recorder->Result().Write(),
                                    FileSystem::Durability::kOnDisk)) {
      std::fprintf(stderr, "underdig: cannot write the recording %s\n", options.recordFile.c_str());
      status = 1;
    }
    recorder.reset();
  }
  return status;
}

// The data directory, the log, the settings and the services over them, then
// the game headless or in a window.
int RunGame(const sdl::LaunchOptions& options, const std::optional<Replay>& replay) {
  std::string error;
  const bool recording = !options.recordFile.empty();
  FreshDataDir fresh;
  if ((recording || replay) && !fresh.Make(options.dataDir, error)) {
    std::fprintf(stderr, "underdig: %s\n", error.c_str());
    return 2;
  }
  const std::string dataDir = !fresh.path.empty()       ? fresh.path
                              : options.dataDir.empty() ? DefaultDataDir()
                                                        : options.dataDir;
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
  const auto seed =
      replay ? replay->seed
             : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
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
  // A recorded run and its replay must meet the same frames whatever the
  // disk does: their saves land within the frame.
  QueuedFileSystem queuedFiles(files, !recording && !replay);
  ServicesScope services(queuedFiles, settings, random, ads);
#endif

  MineScene::options.freeCamera = options.freeCamera;
  MineScene::options.arrows = options.arrows;
#ifdef __EMSCRIPTEN__
  // A phone's browser plays with the game's on-screen arrows and map gestures.
  if (EM_ASM_INT({ return navigator.maxTouchPoints > 0 || 'ontouchstart' in window ? 1 : 0; }))
    MineScene::options.arrows = true;
#endif
  const std::string first = replay && !replay->scene.empty() ? replay->scene
                            : options.scene.empty()          ? FirstScene()
                                                             : options.scene;
  if (!engine::SceneManager::HasScene(first)) {
    std::fprintf(stderr, "underdig: no scene named %s\n", first.c_str());
    return 2;
  }
  const int status = replay && options.headless ? ReplayHeadless(*replay, options, settings)
                                                : PlayInWindow(options, replay ? &*replay : nullptr, first,
                                                               files.DataDir(), seed, settings);
  Log::Info("underdig: bye");
  Log::SetFile({});
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = sdl::LaunchOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "underdig: %s\n%s", error.c_str(), sdl::LaunchOptions::Usage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(sdl::LaunchOptions::Usage().c_str(), stdout);
    return 0;
  }
  if (!options->dumpArtDir.empty()) return DumpArtMode(*options);
  std::optional<Replay> replay;
  if (!options->replayFile.empty() && !(replay = ReadReplay(options->replayFile))) return 2;
  return RunGame(*options, replay);
}
