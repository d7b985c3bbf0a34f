// underdig_bot: the bot plays the game headless for a while and checks it
// after every frame; scripts/soak.sh runs it under the sanitizers.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/bot.h"
#include "autoplay/state_hash.h"
#include "platform/engine/scene_manager.h"
#include "platform/file_system.h"
#include "platform/headless/headless_host.h"
#include "platform/log.h"
#include "platform/option_parser.h"
#include "platform/random.h"
#include "platform/replay_recorder.h"
#include "platform/save_transaction.h"
#include "platform/settings_store.h"
#include "scenes/offline_ads.h"
#include "scenes/scenes.h"
#include "scenes/services_scope.h"

using namespace underdig;

int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  double minutes = 2;
  std::string dataDir, recordFile, saveLog, checkSave;
  bool quiet = false, tour = false, help = false;
  OptionParser parser("underdig_bot");
  parser
      .Value("--seed", "N", OptionParser::Whole(seed), "a whole number",
             "the bot's and the game's seed (default 1)")
      .Value("--minutes", "M", OptionParser::Above0(minutes), "a number above 0",
             "minutes of game time to play (default 2; fractions allowed)")
      .Text("--data", "DIR", dataDir,
            "play in DIR, going on from what it holds (default: a new temporary one)")
      .Text("--record", "FILE", recordFile, "record the run as a replay (needs an empty data directory)")
      .Text("--save-log", "FILE", saveLog, "write down every save (\"saving\", then its hash) in FILE")
      .Text("--check-save", "FILE", checkSave, "only load the game and check it is the last save FILE names")
      .Flag("--tour", tour, "do everything soon: for a short recording that shows it all")
      .Flag("--quiet", quiet, "no log lines from the game");
  std::string error;
  if (!parser.Parse(std::vector<std::string>(argv + 1, argv + argc), help, error)) {
    std::fprintf(stderr, "underdig_bot: %s\n%s", error.c_str(), parser.Usage().c_str());
    return 2;
  }
  if (help) {
    std::fputs(parser.Usage().c_str(), stdout);
    return 0;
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
    ServicesScope services(files, settings, random, ads);
    {
      HeadlessHost host;
      std::unique_ptr<ReplayRecorder> recorder;
      if (!recordFile.empty()) {
        recorder = std::make_unique<ReplayRecorder>(seed, FirstScene(),
                                                    [] { return StateHash::Of().WholeAndParts(); });
        host.beforeStep = [&recorder](float seconds) { recorder->EndFrame(seconds); };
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
        recorder->AddHash(StateHash::Of().Whole(), StateHash::Of().PartList());
        if (!FileSystem::WriteReplacing(recordFile, recorder->Result().Write(),
                                        FileSystem::Durability::kOnDisk)) {
          std::fprintf(stderr, "underdig_bot: cannot write %s\n", recordFile.c_str());
          status = 1;
        }
      }
      settings.Commit();
    }
  }
  if (temporary) fs::remove_all(dataDir, ec);
  return status;
}
