// underdig_bot: the bot plays the game headless for a while and checks it
// after every frame; scripts/soak.sh runs it under the sanitizers.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay/bot.h"
#include "autoplay/state_hash.h"
#include "platform/engine/scene_manager.h"
#include "platform/file_system.h"
#include "platform/headless/headless_host.h"
#include "platform/log.h"
#include "platform/option_parser.h"
#include "platform/queued_file_system.h"
#include "platform/random.h"
#include "platform/replay_recorder.h"
#include "platform/save_transaction.h"
#include "platform/settings_store.h"
#include "scenes/offline_ads.h"
#include "scenes/scenes.h"
#include "scenes/services_scope.h"

using namespace underdig;

namespace {

// The disk under the game's writer thread, as the game has it; armed, it
// kills the process at the n-th write, move, delete or flush, on whichever
// thread makes it.
class KillSwitchFiles : public FileSystem {
 public:
  using FileSystem::FileSystem;
  // Counts from the next operation on: Arm(1) kills at the very next one, Arm(3) lets two through
  // first.
  void Arm(int n) { left_ = n; }
  bool WriteAllText(const std::string& p, std::string_view t, Durability d) override {
    // Here and in the other overrides Tick comes before the base call, so the operation that uses
    // up the count is never carried out.
    Tick();
    return FileSystem::WriteAllText(p, t, d);
  }
  bool SyncFile(const std::string& p) override {
    Tick();
    return FileSystem::SyncFile(p);
  }
  bool Delete(const std::string& p) override {
    Tick();
    return FileSystem::Delete(p);
  }
  bool Move(const std::string& a, const std::string& b) override {
    Tick();
    return FileSystem::Move(a, b);
  }
  bool SyncDirectory() override {
    Tick();
    return FileSystem::SyncDirectory();
  }

 private:
  void Tick() {
    // fetch_sub returns the old value, so when two threads count at once only the one that takes
    // the counter from 1 to 0 raises the signal. The load comes first so that a counter resting at
    // 0 is left alone. SIGKILL cannot be caught: no destructor runs and no buffer is flushed, as
    // in a sudden crash.
    if (left_.load() > 0 && left_.fetch_sub(1) == 1) ::raise(SIGKILL);
  }
  std::atomic<int> left_{0};
};

// "K:N", both whole numbers above 0.
OptionParser::Reader SaveAndOperation(int& save, int& op) {
  // The reader keeps references to save and op, so both must live as long as the parser may call
  // it; main declares them before the parser.
  return [&save, &op](const std::string& v) {
    const auto colon = v.find(':');
    if (colon == std::string::npos) return false;
    int k = 0, n = 0;
    // Both halves go into k and n first, so "3:x" is refused with save and op untouched, while
    // "3:12" sets them to 3 and 12.
    if (!OptionParser::WholeAbove0(k)(v.substr(0, colon)) ||
        !OptionParser::WholeAbove0(n)(v.substr(colon + 1)))
      return false;
    save = k;
    op = n;
    return true;
  };
}

}  // namespace

// Returns 2 for bad arguments or a recording into a directory that is not empty, and 1 when the
// temporary directory, the play, the save check or an output file fails.
int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  double minutes = 2;
  std::string dataDir, recordFile, saveLog, checkSave;
  bool quiet = false, tour = false, help = false, focus = false;
  long long killAtFrame = 0;
  int killSave = 0, killOp = 0;
  // Each option writes straight into the local bound to it, so one that is not given leaves the
  // initial value above in force.
  OptionParser parser("underdig_bot");
  parser
      .Value("--seed", "N", OptionParser::Whole(seed), "a whole number",
             "the bot's and the game's seed (default 1)")
      .Value("--minutes", "M", OptionParser::Above0(minutes), "a number above 0",
             "minutes of game time to play (default 2; fractions allowed)")
      .Text("--data", "DIR", dataDir,
            "play in DIR, going on from what it holds (default: a new temporary one)")
      .Text("--record", "FILE", recordFile, "record the run as a replay (needs an empty data directory)")
      .Text("--save-log", "FILE", saveLog,
            "write down every save in FILE: \"begin\", \"saving\" and its record once it is decided, then "
            "\"saved\" and the record, or \"failed\" and why")
      .Text("--check-save", "FILE", checkSave,
            "only load the game and check it is exactly the last save FILE names, or one decided after it")
      .Value("--kill-at-frame", "N", OptionParser::WholeAbove0(killAtFrame), "a whole number above 0",
             "kill the process (SIGKILL) after N frames")
      .Value("--kill-in-save", "K:N", SaveAndOperation(killSave, killOp), "two whole numbers above 0",
             "kill it at the N-th file operation of its K-th save (right after that save when it has fewer)")
      .Flag("--tour", tour, "do everything soon: for a short recording that shows it all")
      .Flag("--focus", focus, "play by the keyboard alone: focus moved with the arrows, Enter, action keys")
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
    // mkdtemp replaces the X's inside pattern itself, so afterwards pattern holds the name of the
    // new directory.
    if (!::mkdtemp(pattern.data())) {
      std::fprintf(stderr, "underdig_bot: cannot make a temporary data directory\n");
      return 1;
    }
    dataDir = pattern;
    // Marks the directory for removal at the end; one named with --data is kept. A run that is
    // killed never gets there and leaves its temporary directory behind.
    temporary = true;
  }
  fs::create_directories(dataDir, ec);
  // Tested after create_directories, so a directory that did not exist until now counts as empty.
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
  // Later failures are noted here instead of returning at once, so the statistics, the recording
  // and the clean-up still follow.
  int status = 0;
  {
    // As the game runs: the disk behind the writer thread.
    KillSwitchFiles disk(dataDir);
    SettingsStore settings(disk.PathOf("settings.sqlite3"));
    // Works on the disk directly, before the queue and the services exist, so the game's first
    // read finds an interrupted save already settled.
    SaveTransaction::Recover(disk, settings);
    // Saves land within their frame: the bot's runs repeat frame for frame.
    QueuedFileSystem files(disk, false);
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
      bot.SetFocusOnly(focus);
      if (!saveLog.empty()) bot.SetSaveLog(saveLog);
      bot.killAtFrame = killAtFrame;
      if (killSave > 0) {
        // The count starts as save K begins, so file operations before it do not use it up. With
        // "2:50" and a second save of only 20 operations, afterSave kills the process when that
        // save ends, not somewhere in later play.
        bot.beforeSave = [&disk, killSave, killOp](int n) {
          if (n == killSave) disk.Arm(killOp);
        };
        bot.afterSave = [killSave](int n) {
          if (n == killSave) ::raise(SIGKILL);
        };
      }
      bool ok = true;
      if (!checkSave.empty()) {
        // The last save that landed, or one decided after it: exactly one
        // of them must come back, whole.
        std::ifstream log(checkSave);
        std::stringstream text;
        text << log.rdbuf();
        const std::vector<std::string> accepted = Bot::AcceptedSaves(text.str());
        // With nothing to compare, the loop below does not play at all and ok stays true.
        if (accepted.empty()) std::printf("bot: no save has landed yet: nothing to check\n");
        bot.ExpectSaves(accepted);
        // At most 60 steps of half a second, 30 s of game time, ending early once the save has
        // been compared or the bot finds a problem.
        for (int i = 0; i < 60 && ok && !bot.SaveChecked() && !accepted.empty(); ++i) ok = bot.Play(0.5);
        // A comparison that never took place must not pass for a good one.
        if (ok && !accepted.empty() && !bot.SaveChecked()) {
          std::fprintf(stderr, "underdig_bot: the game was never loaded to check the save\n");
          status = 1;
        }
        if (ok && !bot.MatchedSave().empty()) {
          // The save that stands now, for the next run's check: one that was
          // cut short is finished or dropped by now.
          std::ofstream out(checkSave, std::ios::app);
          out << "saved " << bot.MatchedSave() << "\n";
          // Flushed before the stream is tested, since a write error may show only when the
          // buffered text goes out.
          out.flush();
          if (!out) {
            std::fprintf(stderr, "underdig_bot: cannot write %s\n", checkSave.c_str());
            status = 1;
          }
        }
        if (!accepted.empty())
          std::printf("bot: %s the last save (%zu may stand)\n", ok ? "read back" : "did not read back",
                      accepted.size());
      } else {
        ok = bot.Play(minutes * 60);
      }
      // Printed after a failed run too, so the seed needed to repeat it is in the output.
      std::printf("bot: seed %llu, %.1f minutes: %s\n", static_cast<unsigned long long>(seed), minutes,
                  bot.Stats().Text().c_str());
      std::printf("bot: hash %s\n", StateHash::Of().Text().c_str());
      if (!ok) {
        std::fprintf(stderr, "underdig_bot: %s\n", bot.Problem().c_str());
        status = 1;
      }
      if (recorder) {
        // The hook would add a frame to the recording if the host stepped again; it goes before
        // the closing hash is taken.
        host.beforeStep = nullptr;
        recorder->AddHash(StateHash::Of().Whole(), StateHash::Of().PartList());
        // A static call that does not pass through disk, so an armed kill switch does not count
        // it.
        if (!FileSystem::WriteReplacing(recordFile, recorder->Result().Write(),
                                        FileSystem::Durability::kOnDisk)) {
          std::fprintf(stderr, "underdig_bot: cannot write %s\n", recordFile.c_str());
          status = 1;
        }
      }
      settings.Commit();
    }
  }
  // Runs once the scope above has closed the settings store and the file layers that use this
  // directory.
  if (temporary) fs::remove_all(dataDir, ec);
  return status;
}
