// underdig_bot: the bot plays the game headless for a while and checks it
// after every frame; scripts/soak.sh runs it under the sanitizers.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "autoplay/bot.h"
#include "autoplay/state_hash.h"
#include "platform/engine/scene_manager.h"
#include "platform/file_system.h"
#include "platform/headless/headless_host.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/replay_recorder.h"
#include "platform/save_transaction.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "scenes/mine_scene.h"
#include "scenes/offline_ads.h"
#include "scenes/scenes.h"

using namespace underdig;

namespace {

const char* kUsage =
    "usage: underdig_bot [options]\n"
    "  --seed N       the bot's and the game's seed (default 1)\n"
    "  --minutes M    minutes of game time to play (default 2; fractions allowed)\n"
    "  --data DIR     play in DIR, going on from what it holds (default: a new temporary one)\n"
    "  --record FILE  record the run as a replay (needs an empty data directory)\n"
    "  --save-log FILE  write down every save (\"saving\", then its hash) in FILE\n"
    "  --check-save FILE  only load the game and check it is the last save FILE names\n"
    "  --tour         do everything soon: for a short recording that shows it all\n"
    "  --quiet        no log lines from the game\n";

template <typename T>
bool Number(const std::string& s, T& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

constexpr std::int64_t kRecordHashEvery = 600;

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  double minutes = 2;
  std::string dataDir, recordFile, saveLog, checkSave;
  bool quiet = false, tour = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--seed" && hasValue && Number(argv[i + 1], seed)) {
      ++i;
    } else if (a == "--minutes" && hasValue) {
      char* end = nullptr;
      minutes = std::strtod(argv[++i], &end);
      if (!end || *end || !(minutes > 0)) {
        std::fputs(kUsage, stderr);
        return 2;
      }
    } else if (a == "--data" && hasValue) {
      dataDir = argv[++i];
    } else if (a == "--record" && hasValue) {
      recordFile = argv[++i];
    } else if (a == "--save-log" && hasValue) {
      saveLog = argv[++i];
    } else if (a == "--check-save" && hasValue) {
      checkSave = argv[++i];
    } else if (a == "--tour") {
      tour = true;
    } else if (a == "--quiet") {
      quiet = true;
    } else {
      std::fputs(kUsage, a == "--help" ? stdout : stderr);
      return a == "--help" ? 0 : 2;
    }
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  bool temporary = false;
  if (dataDir.empty()) {
    std::string pattern = (fs::temp_directory_path(ec) / "underdig-bot-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::fprintf(stderr, "underdig_bot: cannot make a temporary data directory\n");
      return 1;
    }
    dataDir = pattern;
    temporary = true;
  }
  fs::create_directories(dataDir, ec);
  if (!recordFile.empty() && !fs::is_empty(dataDir, ec)) {
    std::fprintf(stderr, "underdig_bot: a recording starts from an empty data directory\n");
    return 2;
  }
  // Quiet keeps only warnings and errors.
  if (quiet)
    Log::SetSink([](Log::Level level, std::string_view line) {
      if (level != Log::Level::Info)
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
  int status = 0;
  {
    FileSystem files(dataDir);
    SettingsStore settings(files.PathOf("settings.sqlite3"));
    SaveTransaction::Recover(files, settings);
    Random random(seed);
    OfflineAds ads;
    Services::files = &files;
    Services::settings = &settings;
    Services::random = &random;
    Services::ads = &ads;
    MineScene::options = {};
    RegisterScenes();
    {
      HeadlessHost host;
      std::unique_ptr<ReplayRecorder> recorder;
      if (!recordFile.empty()) {
        recorder = std::make_unique<ReplayRecorder>(seed, FirstScene());
        host.beforeStep = [&recorder](float seconds) {
          if (recorder->Frames() > 0 && recorder->Frames() % kRecordHashEvery == 0)
            recorder->AddHash(StateHash::Of().Whole());
          recorder->EndFrame(seconds);
        };
      }
      engine::SceneManager::LoadScene(FirstScene());
      Bot bot(host, seed, tour);
      if (!saveLog.empty()) bot.SetSaveLog(saveLog);
      bool ok = true;
      if (!checkSave.empty()) {
        // The last whole line of the log: a hash, or "saving" when the run
        // was killed around a save (which then either stands or not).
        std::ifstream log(checkSave);
        std::string line, last, before;
        while (std::getline(log, line)) {
          if (line.empty()) continue;
          before = last;
          last = line;
        }
        const std::string expected = last == "saving" ? before : last;
        if (!expected.empty()) bot.ExpectSave(expected);
        for (int i = 0; i < 60 && ok && !bot.SaveChecked() && !expected.empty(); ++i) ok = bot.Play(0.5);
        if (ok && !expected.empty() && !bot.SaveChecked()) {
          std::fprintf(stderr, "underdig_bot: the game was never loaded to check the save\n");
          status = 1;
        }
        if (!ok && last == "saving") {
          // Killed around a save: the new one may stand in place of the old.
          std::printf("bot: killed around a save, which was then finished: %s\n", bot.Problem().c_str());
          ok = true;
        }
        std::printf("bot: %s the last save\n", ok ? "read back" : "did not read back");
      } else {
        ok = bot.Play(minutes * 60);
      }
      std::printf("bot: seed %llu, %.1f minutes: %s\n", static_cast<unsigned long long>(seed), minutes,
                  bot.Stats().Text().c_str());
      std::printf("bot: hash %s\n", StateHash::Of().Text().c_str());
      if (!ok) {
        std::fprintf(stderr, "underdig_bot: %s\n", bot.Problem().c_str());
        status = 1;
      }
      if (recorder) {
        host.beforeStep = nullptr;
        recorder->AddHash(StateHash::Of().Whole());
        if (!FileSystem::WriteReplacing(recordFile, recorder->Result().Write(),
                                        FileSystem::Durability::kOnDisk)) {
          std::fprintf(stderr, "underdig_bot: cannot write %s\n", recordFile.c_str());
          status = 1;
        }
      }
      settings.Commit();
    }
    engine::SceneManager::Unload();
    Services::files = nullptr;
    Services::settings = nullptr;
    Services::random = nullptr;
    Services::ads = nullptr;
  }
  if (temporary) fs::remove_all(dataDir, ec);
  return status;
}
