#include "platform/save_transaction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/queued_file_system.h"
#include "platform/settings_store.h"
#include "test_dir.h"

namespace underdig {
namespace {

namespace fs = std::filesystem;

// A file system that counts its calls and can fail one of them, kill the
// process just before or just after one, or refuse every change as a
// read-only disk would.
class ScriptedFs : public FileSystem {
 public:
  enum class Mode { None, Fail, KillBefore, KillAfter };

  using FileSystem::FileSystem;

  Mode mode = Mode::None;
  int at = 0;  ///< 1-based index of the call the mode applies to
  bool readOnly = false;
  long long budget = -1;  ///< bytes that still fit on the disk; negative: no limit
  mutable int count = 0;
  mutable std::vector<std::string> trace;  ///< "Write save.journal", ...

  bool Exists(const std::string& path) const override {
    Before("Exists", path, false);
    const bool r = FileSystem::Exists(path);
    After();
    return r;
  }
  std::optional<std::string> ReadAllText(const std::string& path) const override {
    if (!Before("Read", path, true)) return std::nullopt;
    auto r = FileSystem::ReadAllText(path);
    After();
    return r;
  }
  bool WriteAllText(const std::string& path, std::string_view text, Durability durability) override {
    if (!Before("Write", path, true) || ReadOnly()) return false;
    if (budget >= 0) {
      if (static_cast<long long>(text.size()) > budget) {
        SetLastError(ENOSPC);
        return false;
      }
      budget -= static_cast<long long>(text.size());
    }
    const bool r = FileSystem::WriteAllText(path, text, durability);
    After();
    return r;
  }
  bool Delete(const std::string& path) override {
    if (!Before("Delete", path, true) || ReadOnly()) return false;
    const bool r = FileSystem::Delete(path);
    After();
    return r;
  }
  bool Move(const std::string& from, const std::string& to) override {
    if (!Before("Move", from, true) || ReadOnly()) return false;
    const bool r = FileSystem::Move(from, to);
    After();
    return r;
  }
  bool SyncFile(const std::string& path) override {
    if (!Before("SyncFile", path, true)) return false;
    const bool r = FileSystem::SyncFile(path);
    After();
    return r;
  }
  bool SyncDirectory() override {
    if (!Before("Sync", DataDir(), true)) return false;
    const bool r = FileSystem::SyncDirectory();
    After();
    return r;
  }
  std::vector<std::string> ListFileNames(std::string_view prefix, std::string_view suffix) const override {
    Before("List", DataDir(), false);
    auto r = FileSystem::ListFileNames(prefix, suffix);
    After();
    return r;
  }

 private:
  bool ReadOnly() const {
    if (readOnly) SetLastError(EROFS);
    return readOnly;
  }
  // False when this call is to fail; answers about existence and listings
  // are never falsified, only operations that can report failure.
  bool Before(const char* what, const std::string& path, bool canFail) const {
    if (onCall) onCall(what, FileNameOf(path));
    // Behind a writer thread the frame's reads come from another thread.
    std::lock_guard lock(mutex_);
    ++count;
    trace.push_back(std::string(what) + " " + FileNameOf(path));
    if (count != at) return true;
    if (mode == Mode::KillBefore) ::raise(SIGKILL);
    if (mode == Mode::Fail && canFail) {
      SetLastError(EIO);
      return false;
    }
    return true;
  }
  void After() const {
    std::lock_guard lock(mutex_);
    if (count == at && mode == Mode::KillAfter) ::raise(SIGKILL);
  }
  mutable std::mutex mutex_;

 public:
  // Told of every call first, on the thread that makes it ("Write", name).
  std::function<void(const std::string&, const std::string&)> onCall;
};

constexpr const char* kGameA = "parcel_game_0_p0_p0.txt";
constexpr const char* kGameB = "parcel_game_0_p10_p0.txt";
constexpr const char* kGameC = "parcel_game_0_m10_p0.txt";
constexpr const char* kGameD = "parcel_game_0_m20_p0.txt";
constexpr const char* kTempA = "parcel_temp_0_p0_p0.txt";
constexpr const char* kTempC = "parcel_temp_0_m10_p0.txt";
constexpr const char* kTempOther = "parcel_temp_12_p0_p0.txt";

struct State {
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> settings;
  bool operator==(const State&) const = default;
};

std::string Describe(const State& s) {
  std::ostringstream out;
  for (const auto& [name, text] : s.files) out << "  file " << name << " = \"" << text << "\"\n";
  for (const auto& [key, value] : s.settings) out << "  key " << key << " = " << value << "\n";
  return out.str();
}

// Every file of the data directory except the store's own, so that a stray
// journal or staged file shows as a difference.
State ReadState(const std::string& dir, SettingsStore& store) {
  State s;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("settings.sqlite3")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    s.files[name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  for (const char* key : {"g_0_iCoinCount", "bag_0_iContentCount", "bag_0_2", "bMusic"}) {
    s.settings[key] = store.HasKey(key) ? std::to_string(store.GetInt(key)) : "absent";
  }
  s.settings["g_0_fFuelRem"] = store.HasKey("g_0_fFuelRem")
                                   ? std::to_string(std::bit_cast<uint32_t>(store.GetFloat("g_0_fFuelRem")))
                                   : "absent";
  return s;
}

std::string StorePath(const std::string& dir) { return dir + "/settings.sqlite3"; }

void WriteFile(const std::string& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir + "/" + name, std::ios::binary) << text;
}

// The last save: three game files, the temporary file of a live parcel, one
// of a parcel that left the window, one of another game, and a profile.
void WriteOldSave(const std::string& dir) {
  WriteFile(dir, kGameA, "old A");
  WriteFile(dir, kGameB, "old B");
  WriteFile(dir, kGameC, "old C");
  WriteFile(dir, kTempA, "temp A");
  WriteFile(dir, kTempC, "temp C");
  WriteFile(dir, kTempOther, "temp of game 12");
  SettingsStore store(StorePath(dir));
  store.SetInt("g_0_iCoinCount", 100);
  store.SetFloat("g_0_fFuelRem", 5.5f);
  store.SetInt("bag_0_iContentCount", 3);
  store.SetInt("bag_0_2", 7);
  store.SetInt("bMusic", 1);
  ASSERT_TRUE(store.Commit());
}

// Shaped like a world save: live parcels rewrite their game files and drop
// their temporary file, a parcel that left the window is promoted, a parcel
// new since the last save appears, and profile and cargo change.
bool StageNewSave(SaveTransaction& t) {
  bool ok = t.Stage(kGameA, "new A");
  ok = t.StageDelete(kTempA) && ok;
  ok = t.Stage(kGameB, "new B") && ok;
  ok = t.StageMove(kTempC, kGameC) && ok;
  ok = t.Stage(kGameD, "new D") && ok;
  ok = t.StageSetting("g_0_iCoinCount", 250) && ok;
  ok = t.StageSetting("g_0_fFuelRem", 3.1f) && ok;  // not exact in decimal
  ok = t.StageSetting("bag_0_iContentCount", 2) && ok;
  ok = t.StageDeleteSetting("bag_0_2") && ok;
  return ok;
}

State OldState() {
  State s;
  s.files = {{kGameA, "old A"},  {kGameB, "old B"},  {kGameC, "old C"},
             {kTempA, "temp A"}, {kTempC, "temp C"}, {kTempOther, "temp of game 12"}};
  s.settings = {{"g_0_iCoinCount", "100"},
                {"g_0_fFuelRem", std::to_string(std::bit_cast<uint32_t>(5.5f))},
                {"bag_0_iContentCount", "3"},
                {"bag_0_2", "7"},
                {"bMusic", "1"}};
  return s;
}

State NewState() {
  State s;
  s.files = {{kGameA, "new A"},
             {kGameB, "new B"},
             {kGameC, "temp C"},
             {kGameD, "new D"},
             {kTempOther, "temp of game 12"}};
  s.settings = {{"g_0_iCoinCount", "250"},
                {"g_0_fFuelRem", std::to_string(std::bit_cast<uint32_t>(3.1f))},
                {"bag_0_iContentCount", "2"},
                {"bag_0_2", "absent"},
                {"bMusic", "1"}};
  return s;
}

State RecoverAndRead(const std::string& dir) {
  SettingsStore store(StorePath(dir));
  FileSystem files(dir);
  SaveTransaction::Recover(files, store);
  return ReadState(dir, store);
}

std::vector<std::string> StagingLeftovers(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".staged") != std::string::npos || name.starts_with("save.journal")) names.push_back(name);
  }
  return names;
}

// Runs the new save in a child process with the given script and reports
// how the child ended: true when it was killed.
// queued: the game's writer thread over the disk, the commit on it.
bool SaveInChild(const std::string& dir, ScriptedFs::Mode mode, int at, bool queued = false) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    SettingsStore store(StorePath(dir));
    ScriptedFs disk(dir);
    disk.mode = mode;
    disk.at = at;
    bool ok = false;
    {
      std::optional<QueuedFileSystem> writer;
      if (queued) writer.emplace(disk);
      FileSystem& files = queued ? static_cast<FileSystem&>(*writer) : disk;
      SaveTransaction t(files, store);
      ok = StageNewSave(t);
      t.CommitLater();
      t.WaitLanded();
      ok = ok && !t.Failed();
    }
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Number of file system calls of a complete save, and the index of the
// journal write among them.
struct SaveShape {
  int calls = 0;
  int journalWrite = 0;
  std::vector<std::string> trace;
  // 1-based index of a call in a complete save.
  int IndexOf(const std::string& call) const {
    for (size_t i = 0; i < trace.size(); ++i) {
      if (trace[i] == call) return static_cast<int>(i) + 1;
    }
    return 0;
  }
};

SaveShape MeasureSave(bool queued = false) {
  TestDir dir;
  WriteOldSave(dir.path);
  SettingsStore store(StorePath(dir.path));
  ScriptedFs files(dir.path);
  {
    std::optional<QueuedFileSystem> writer;
    if (queued) writer.emplace(files);
    SaveTransaction t(queued ? static_cast<FileSystem&>(*writer) : files, store);
    EXPECT_TRUE(StageNewSave(t));
    EXPECT_TRUE(t.Commit());
  }
  SaveShape shape;
  shape.calls = files.count;
  for (size_t i = 0; i < files.trace.size(); ++i) {
    if (files.trace[i] == "Write save.journal") shape.journalWrite = static_cast<int>(i) + 1;
  }
  EXPECT_GT(shape.journalWrite, 0);
  // Behind the writer thread the frame looks the names up again afterwards.
  auto last = std::find_if(files.trace.rbegin(), files.trace.rend(),
                           [](const std::string& call) { return !call.starts_with("Exists"); });
  EXPECT_TRUE(last != files.trace.rend() && last->starts_with("Sync"));
  shape.trace = files.trace;
  return shape;
}

class SaveTransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveStatus::Reset();
    Log::SetSink([this](Log::Level level, std::string_view line) {
      if (level == Log::Level::Error) errors.emplace_back(line);
    });
  }
  void TearDown() override {
    Log::SetSink({});
    SaveStatus::Reset();
  }
  std::vector<std::string> errors;
};

TEST_F(SaveTransactionTest, SaveLandsWholeAndRecoverAfterwardsChangesNothing) {
  TestDir dir;
  WriteOldSave(dir.path);
  {
    SettingsStore store(StorePath(dir.path));
    FileSystem files(dir.path);
    SaveTransaction t(files, store);
    ASSERT_TRUE(StageNewSave(t));
    // Nothing is visible before the commit.
    EXPECT_EQ(ReadState(dir.path, store).settings, OldState().settings);
    EXPECT_EQ(files.ReadAllText(files.PathOf(kGameA)), "old A");
    ASSERT_TRUE(t.Commit());
    EXPECT_FALSE(t.Failed());
    EXPECT_EQ(ReadState(dir.path, store), NewState()) << Describe(ReadState(dir.path, store));
  }
  EXPECT_EQ(RecoverAndRead(dir.path), NewState());
}

TEST_F(SaveTransactionTest, RestagingAFileOrSettingKeepsTheLastValue) {
  TestDir dir;
  SettingsStore store(StorePath(dir.path));
  FileSystem files(dir.path);
  SaveTransaction t(files, store);
  EXPECT_TRUE(t.Stage("a.txt", "first"));
  EXPECT_TRUE(t.Stage("a.txt", "second"));
  EXPECT_TRUE(t.StageSetting("k", 1));
  EXPECT_TRUE(t.StageSetting("k", 2.5f));
  EXPECT_TRUE(t.StageDelete("gone.txt"));  // deleting a missing file is fine
  EXPECT_TRUE(t.StageSetting("odd key %20\n", 3));
  ASSERT_TRUE(t.Commit());
  EXPECT_EQ(store.GetInt("odd key %20\n"), 3);
  EXPECT_EQ(files.ReadAllText(files.PathOf("a.txt")), "second");
  EXPECT_EQ(store.GetFloat("k"), 2.5f);
  EXPECT_TRUE(files.ListFileNames("", ".staged").empty());
  EXPECT_FALSE(files.Exists(files.PathOf("save.journal")));
}

// A failure at any call of the save: the commit says so, and the old save
// stands at once, or (once the journal is on disk) the next start finishes
// the new one. Nothing is lost either way.
TEST_F(SaveTransactionTest, FailureAtAnyCallIsReportedAndLosesNothing) {
  const SaveShape shape = MeasureSave();
  for (int n = 1; n <= shape.calls; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    TestDir dir;
    WriteOldSave(dir.path);
    bool committed = false;
    bool journalLeft = false;
    std::string failedCall;
    {
      SettingsStore store(StorePath(dir.path));
      ScriptedFs files(dir.path);
      files.mode = ScriptedFs::Mode::Fail;
      files.at = n;
      SaveTransaction t(files, store);
      StageNewSave(t);
      committed = t.Commit();
      failedCall = files.trace.at(static_cast<size_t>(n) - 1);
      journalLeft = files.FileSystem::Exists(files.PathOf("save.journal"));
      if (!journalLeft && !committed) {
        EXPECT_EQ(ReadState(dir.path, store), OldState()) << failedCall << "\n"
                                                          << Describe(ReadState(dir.path, store));
      }
    }
    SCOPED_TRACE(failedCall);
    // Existence checks and listings have no failure to report; the last
    // call flushes the journal's removal, after every step has landed. The
    // moved temporary file may stay behind: the next start removes it.
    const bool discard = n > shape.journalWrite && (failedCall == std::string("Read ") + kTempC ||
                                                    failedCall == std::string("Delete ") + kTempC);
    const bool canFail =
        !failedCall.starts_with("Exists") && !failedCall.starts_with("List") && n != shape.calls && !discard;
    EXPECT_EQ(committed, !canFail);
    const State after = RecoverAndRead(dir.path);
    if (discard) {
      State expected = NewState();
      expected.files[kTempC] = "temp C";
      EXPECT_EQ(after, expected) << Describe(after);
    } else if (journalLeft || committed) {
      EXPECT_EQ(after, NewState()) << Describe(after);
    } else {
      EXPECT_EQ(after, OldState()) << Describe(after);
    }
  }
}

// A disk that refuses every change: the save fails at its first write and
// leaves everything as it was.
TEST_F(SaveTransactionTest, ReadOnlyDiskFailsTheSaveAndKeepsTheOldOne) {
  TestDir dir;
  WriteOldSave(dir.path);
  SettingsStore store(StorePath(dir.path));
  ScriptedFs files(dir.path);
  files.readOnly = true;
  {
    SaveTransaction t(files, store);
    EXPECT_FALSE(StageNewSave(t));
    EXPECT_TRUE(t.Failed());
    EXPECT_FALSE(t.Commit());
    EXPECT_EQ(t.Result().problem, SaveProblem::kReadOnly);
  }
  EXPECT_EQ(ReadState(dir.path, store), OldState());
  EXPECT_EQ(SaveStatus::Message(), "The game could not be saved: the data folder cannot be written.");
}

// The same on a real read-only disk, for root too: the store is read from
// the file and never written, the save is refused, nothing changes.
TEST_F(SaveTransactionTest, ReadOnlyDirectoryFailsTheSaveAndKeepsTheOldOne) {
  TestDir dir;
  WriteOldSave(dir.path);
  const State old = RecoverAndRead(dir.path);
  {
    ReadOnlyMount readOnly(dir.path);
    if (!readOnly.Active()) GTEST_SKIP() << "cannot mount here";
    SettingsStore store(StorePath(dir.path));
    FileSystem files(dir.path);
    EXPECT_EQ(SaveTransaction::Blocker(store).problem, SaveProblem::kReadOnly);
    EXPECT_EQ(store.GetInt("g_0_iCoinCount"), 100);  // the saved profile is read
    SaveTransaction t(files, store);
    StageNewSave(t);
    EXPECT_FALSE(t.Commit());
    EXPECT_EQ(t.Result().problem, SaveProblem::kReadOnly);
  }
  EXPECT_EQ(RecoverAndRead(dir.path), old);
}

// A store that cannot be written refuses the save before anything is
// written (as root too: the store is opened read-only as the host does for
// a data folder it cannot write).
TEST_F(SaveTransactionTest, ReadOnlyStoreRefusesTheSave) {
  TestDir dir;
  WriteOldSave(dir.path);
  {
    SettingsStore store(StorePath(dir.path), SettingsStore::Access::kReadOnly);
    FileSystem files(dir.path);
    EXPECT_EQ(SaveTransaction::PrepareSave(files, store).problem, SaveProblem::kReadOnly);
    SaveTransaction t(files, store);
    ASSERT_TRUE(StageNewSave(t));
    EXPECT_FALSE(t.Commit());
    EXPECT_EQ(t.Result().problem, SaveProblem::kReadOnly);
    EXPECT_TRUE(StagingLeftovers(dir.path).empty());
  }
  EXPECT_EQ(RecoverAndRead(dir.path), OldState());
}

// The process dies just before or just after any call of the save. The next
// start sees exactly the old save or exactly the new one, the settings
// store (SQLite, write-ahead log) included.
// Also with the commit on the game's writer thread, where the frame goes on
// meanwhile.
TEST_F(SaveTransactionTest, KillAtAnyCallLeavesOldOrNewSaveNeverAMix) {
  for (const bool queued : {false, true}) {
    SCOPED_TRACE(queued ? "on the writer thread" : "in the frame");
    const SaveShape shape = MeasureSave(queued);
    int olds = 0;
    int news = 0;
    for (const ScriptedFs::Mode mode : {ScriptedFs::Mode::KillBefore, ScriptedFs::Mode::KillAfter}) {
      for (int n = 1; n <= shape.calls + 1; ++n) {
        SCOPED_TRACE(std::string(mode == ScriptedFs::Mode::KillBefore ? "before" : "after") + " call " +
                     std::to_string(n));
        TestDir dir;
        WriteOldSave(dir.path);
        const bool killed = SaveInChild(dir.path, mode, n, queued);
        EXPECT_EQ(killed, n <= shape.calls);
        const State after = RecoverAndRead(dir.path);
        if (after == OldState()) {
          ++olds;
          // Once the journal is on disk the save must come through.
          EXPECT_TRUE(n < shape.journalWrite ||
                      (n == shape.journalWrite && mode == ScriptedFs::Mode::KillBefore));
        } else {
          ++news;
          EXPECT_EQ(after, NewState()) << Describe(after);
        }
        // A second start finds nothing left to do.
        EXPECT_EQ(RecoverAndRead(dir.path), after);
      }
    }
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
  }
}

// Recovery itself may be cut short at any call; the start after it finishes
// the save all the same.
TEST_F(SaveTransactionTest, KillDuringRecoveryStillFinishesTheSave) {
  const SaveShape shape = MeasureSave();
  for (int k = 1;; ++k) {
    SCOPED_TRACE("recovery killed before call " + std::to_string(k));
    TestDir dir;
    WriteOldSave(dir.path);
    ASSERT_TRUE(SaveInChild(dir.path, ScriptedFs::Mode::KillAfter, shape.journalWrite));
    const pid_t pid = ::fork();
    if (pid == 0) {
      SettingsStore store(StorePath(dir.path));
      ScriptedFs files(dir.path);
      files.mode = ScriptedFs::Mode::KillBefore;
      files.at = k;
      SaveTransaction::Recover(files, store);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const State after = RecoverAndRead(dir.path);
    EXPECT_EQ(after, NewState()) << Describe(after);
    if (WIFEXITED(status)) break;  // recovery ran to its end: every call was covered
    ASSERT_LT(k, 200);
  }
}

TEST_F(SaveTransactionTest, NamesOutsideTheDataDirectoryOrReservedAreRefused) {
  const std::string bad[] = {"",       "a/b.txt",      "/tmp/x.txt",   "..",       "../x.txt",
                             "x..txt", "save.journal", "a.txt.staged", "a.txt.tmp"};
  using Call = std::function<bool(SaveTransaction&, const std::string&)>;
  const std::pair<const char*, Call> calls[] = {
      {"Stage", [](SaveTransaction& t, const std::string& n) { return t.Stage(n, "x"); }},
      {"StageMove from", [](SaveTransaction& t, const std::string& n) { return t.StageMove(n, "b.txt"); }},
      {"StageMove to", [](SaveTransaction& t, const std::string& n) { return t.StageMove("a.txt", n); }},
      {"StageDelete", [](SaveTransaction& t, const std::string& n) { return t.StageDelete(n); }},
  };
  TestDir outer;
  const std::string dir = outer.path + "/data";
  SettingsStore store(":memory:");
  FileSystem files(dir);
  WriteFile(dir, "a.txt", "a");
  for (const auto& [what, call] : calls) {
    for (const std::string& name : bad) {
      SCOPED_TRACE(std::string(what) + " \"" + name + "\"");
      SaveTransaction t(files, store);
      EXPECT_TRUE(t.Stage("good.txt", "g"));
      EXPECT_FALSE(call(t, name));
      EXPECT_TRUE(t.Failed());
      EXPECT_FALSE(t.Commit());
      EXPECT_FALSE(files.Exists(files.PathOf("good.txt")));
      EXPECT_TRUE(StagingLeftovers(dir).empty());
    }
  }
  EXPECT_EQ(files.ListFileNames("", ""), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(std::distance(fs::directory_iterator(outer.path), fs::directory_iterator()), 1);
}

// Steps whose outcome would depend on the order they are applied in fail
// the save instead of guessing.
TEST_F(SaveTransactionTest, ConflictingStepsOnOneFileFailTheSave) {
  using Steps = std::function<bool(SaveTransaction&)>;
  const std::pair<const char*, Steps> cases[] = {
      {"write then delete",
       [](SaveTransaction& t) { return t.Stage("a.txt", "x") && t.StageDelete("a.txt"); }},
      {"delete then write",
       [](SaveTransaction& t) { return t.StageDelete("a.txt") && t.Stage("a.txt", "x"); }},
      {"move then write target",
       [](SaveTransaction& t) { return t.StageMove("s.txt", "a.txt") && t.Stage("a.txt", "x"); }},
      {"write then move onto it",
       [](SaveTransaction& t) { return t.Stage("a.txt", "x") && t.StageMove("s.txt", "a.txt"); }},
      {"two moves onto one target",
       [](SaveTransaction& t) { return t.StageMove("s.txt", "a.txt") && t.StageMove("a.txt", "b.txt"); }},
      {"delete then move the deleted",
       [](SaveTransaction& t) { return t.StageDelete("s.txt") && t.StageMove("s.txt", "a.txt"); }},
      {"move then write the source",
       [](SaveTransaction& t) { return t.StageMove("s.txt", "b.txt") && t.Stage("s.txt", "x"); }},
      {"move onto itself", [](SaveTransaction& t) { return t.StageMove("s.txt", "s.txt"); }},
      {"move of a missing file", [](SaveTransaction& t) { return t.StageMove("missing.txt", "b.txt"); }},
      {"NaN setting", [](SaveTransaction& t) { return t.StageSetting("k", std::nanf("")); }},
  };
  for (const auto& [what, steps] : cases) {
    SCOPED_TRACE(what);
    TestDir dir;
    WriteFile(dir.path, "a.txt", "old a");
    WriteFile(dir.path, "s.txt", "old s");
    SettingsStore store(StorePath(dir.path));
    FileSystem files(dir.path);
    {
      SaveTransaction t(files, store);
      EXPECT_TRUE(t.StageSetting("k", 1));
      EXPECT_FALSE(steps(t));
      EXPECT_FALSE(t.Commit());
    }
    EXPECT_EQ(files.ReadAllText(files.PathOf("a.txt")), "old a");
    EXPECT_EQ(files.ReadAllText(files.PathOf("s.txt")), "old s");
    EXPECT_FALSE(files.Exists(files.PathOf("b.txt")));
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_TRUE(StagingLeftovers(dir.path).empty());
  }
}

TEST_F(SaveTransactionTest, AbandonedTransactionDropsItsStagedFiles) {
  TestDir dir;
  WriteOldSave(dir.path);
  {
    SettingsStore store(StorePath(dir.path));
    FileSystem files(dir.path);
    SaveTransaction t(files, store);
    ASSERT_TRUE(StageNewSave(t));
    EXPECT_FALSE(StagingLeftovers(dir.path).empty());
  }
  EXPECT_EQ(RecoverAndRead(dir.path), OldState());
  EXPECT_TRUE(errors.empty());
}

// A journal cut short or damaged on disk is dropped with the staged files;
// the previous save stands.
TEST_F(SaveTransactionTest, IncompleteOrDamagedJournalIsDroppedWithTheStagedFiles) {
  const SaveShape shape = MeasureSave();
  std::string journal;
  {
    TestDir dir;
    WriteOldSave(dir.path);
    ASSERT_TRUE(SaveInChild(dir.path, ScriptedFs::Mode::KillAfter, shape.journalWrite));
    std::ifstream in(dir.path + "/save.journal", std::ios::binary);
    journal.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_TRUE(journal.ends_with("\n"));
  const size_t endAt = journal.find("\nend ");
  ASSERT_NE(endAt, std::string::npos);
  std::string flipped = journal;
  flipped[journal.find("g_0_iCoinCount 250") + 15] = '9';  // coins 950, checksum unchanged
  std::string noEnd = journal;
  noEnd.erase(endAt + 1, journal.find('\n', endAt + 1) - endAt);  // checksum no longer matches either
  const std::pair<const char*, std::string> variants[] = {
      {"empty", ""},
      {"first half", journal.substr(0, journal.size() / 2)},
      {"without the last newline", journal.substr(0, journal.size() - 1)},
      {"cut before the end marker", journal.substr(0, endAt + 1)},
      {"without the end marker", noEnd},
      {"one value changed", flipped},
      {"garbage", "\x01\x02 not a journal\n"},
  };
  for (const auto& [what, text] : variants) {
    SCOPED_TRACE(what);
    TestDir dir;
    WriteOldSave(dir.path);
    ASSERT_TRUE(SaveInChild(dir.path, ScriptedFs::Mode::KillAfter, shape.journalWrite));
    ASSERT_FALSE(StagingLeftovers(dir.path).empty());
    WriteFile(dir.path, "save.journal", text);
    const State after = RecoverAndRead(dir.path);
    EXPECT_EQ(after, OldState()) << Describe(after);
  }
  // The untouched journal is finished, so the variants fail only on what was changed.
  TestDir dir;
  WriteOldSave(dir.path);
  ASSERT_TRUE(SaveInChild(dir.path, ScriptedFs::Mode::KillAfter, shape.journalWrite));
  EXPECT_EQ(RecoverAndRead(dir.path), NewState());
}

TEST_F(SaveTransactionTest, RecoverRemovesStrayStagingFilesAndKeepsTheRest) {
  TestDir dir;
  WriteOldSave(dir.path);
  WriteFile(dir.path, "parcel_game_0_p0_p0.txt.staged", "stray");
  WriteFile(dir.path, "parcel_game_0_p0_p0.txt.staged.tmp", "torn");
  WriteFile(dir.path, "save.journal.tmp", "torn journal");
  EXPECT_EQ(RecoverAndRead(dir.path), OldState());
}

// A journal that cannot be read might be complete: nothing is dropped.
TEST_F(SaveTransactionTest, UnreadableJournalKeepsEverythingForTheNextStart) {
  const SaveShape shape = MeasureSave();
  TestDir dir;
  WriteOldSave(dir.path);
  ASSERT_TRUE(SaveInChild(dir.path, ScriptedFs::Mode::KillAfter, shape.journalWrite));
  {
    SettingsStore store(StorePath(dir.path));
    ScriptedFs files(dir.path);
    files.mode = ScriptedFs::Mode::Fail;
    files.at = 3;  // Exists twice, then Read of the journal
    EXPECT_FALSE(SaveTransaction::Recover(files, store));
    ASSERT_EQ(files.trace.at(2), "Read save.journal");
  }
  EXPECT_EQ(RecoverAndRead(dir.path), NewState());
}

// After a commit that stopped past its journal, play goes on and a parcel
// leaving the window writes the moved temporary file again. Recovery must
// not promote that unsaved file, and no new save may start over the
// unfinished one.
TEST_F(SaveTransactionTest, MoveSourceWrittenAgainAfterTheMoveIsNotPromoted) {
  const SaveShape shape = MeasureSave();
  TestDir dir;
  WriteOldSave(dir.path);
  {
    SettingsStore store(StorePath(dir.path));
    ScriptedFs files(dir.path);
    files.mode = ScriptedFs::Mode::Fail;
    files.at = shape.IndexOf(std::string("Delete ") + kTempA);  // the live parcel's temporary file
    ASSERT_GT(files.at, shape.journalWrite);
    SaveTransaction t(files, store);
    ASSERT_TRUE(StageNewSave(t));
    EXPECT_FALSE(t.Commit());
    WriteFile(dir.path, kTempC, "unsaved play");

    SaveTransaction next(files, store);
    EXPECT_FALSE(next.Stage(kGameB, "newer B"));
    EXPECT_FALSE(next.Commit());
  }
  State expected = NewState();
  expected.files[kTempC] = "unsaved play";
  const State after = RecoverAndRead(dir.path);
  EXPECT_EQ(after, expected) << Describe(after);
}

// The content of a moved file is taken when it is staged: the file going
// before the commit changes nothing of what is saved.
TEST_F(SaveTransactionTest, MoveSourceGoneBeforeCommitStillSavesWhatWasStaged) {
  TestDir dir;
  WriteOldSave(dir.path);
  {
    SettingsStore store(StorePath(dir.path));
    FileSystem files(dir.path);
    SaveTransaction t(files, store);
    ASSERT_TRUE(StageNewSave(t));
    ASSERT_TRUE(files.Delete(files.PathOf(kTempC)));
    EXPECT_TRUE(t.Commit());
  }
  EXPECT_EQ(RecoverAndRead(dir.path), NewState());
}

// Finishing a save into a store kept in memory only would lose its values
// at exit while its files stay saved; the journal waits for a start that
// reaches the store on disk.
TEST_F(SaveTransactionTest, RecoveryWaitsForASettingsStoreOnDisk) {
  const SaveShape shape = MeasureSave();
  TestDir dir;
  WriteOldSave(dir.path);
  ASSERT_TRUE(SaveInChild(dir.path, ScriptedFs::Mode::KillAfter, shape.journalWrite));
  {
    SettingsStore memory(":memory:");
    FileSystem files(dir.path);
    EXPECT_FALSE(SaveTransaction::Recover(files, memory));
    EXPECT_TRUE(files.Exists(files.PathOf("save.journal")));
  }
  EXPECT_EQ(RecoverAndRead(dir.path), NewState());
}

// A disk that runs full at any point of the save: the save fails with the
// reason, and what the next start shows is the old save or the new one.
TEST_F(SaveTransactionTest, DiskRunningFullAtAnyByteLeavesOldOrNewSave) {
  long long total = 0;
  {
    TestDir dir;
    WriteOldSave(dir.path);
    SettingsStore store(StorePath(dir.path));
    ScriptedFs files(dir.path);
    files.budget = 1 << 30;
    SaveTransaction t(files, store);
    ASSERT_TRUE(StageNewSave(t));
    ASSERT_TRUE(t.Commit());
    total = (1 << 30) - files.budget;
  }
  for (long long budget = 0; budget <= total; ++budget) {
    SCOPED_TRACE("bytes free " + std::to_string(budget));
    TestDir dir;
    WriteOldSave(dir.path);
    bool committed = false;
    {
      SettingsStore store(StorePath(dir.path));
      ScriptedFs files(dir.path);
      files.budget = budget;
      SaveTransaction t(files, store);
      StageNewSave(t);
      committed = t.Commit();
      if (!committed) {
        EXPECT_EQ(t.Result().problem, SaveProblem::kDiskFull);
      }
    }
    const State after = RecoverAndRead(dir.path);
    EXPECT_EQ(after, committed ? NewState() : OldState()) << Describe(after);
  }
}

// The settings store itself runs out of room (a small disk of its own,
// where the test may mount one): the journal may already be on disk. The
// next start, still full, shows the old save and keeps the journal with
// everything it needs; once there is room, a start finishes the new save.
TEST_F(SaveTransactionTest, FullDiskAtTheSettingsCommitIsFinishedOnceThereIsRoom) {
  bool sawPending = false;
  for (int freeKiB = 0; freeKiB <= 160; freeKiB += 4) {
    SCOPED_TRACE("KiB free " + std::to_string(freeKiB));
    TestDir outer;
    const std::string dir = outer.path + "/data";
    fs::create_directory(dir);
    SmallDisk disk(dir, 1 << 20);
    if (!disk.Active()) GTEST_SKIP() << "cannot mount here";
    WriteOldSave(dir);
    {
      // Fill the disk up to the free room wanted.
      std::ofstream filler(dir + "/filler", std::ios::binary);
      const std::string block(4096, 'f');
      while (filler.write(block.data(), block.size())) filler.flush();
    }
    const auto fillerSize = fs::file_size(dir + "/filler");
    fs::resize_file(dir + "/filler", fillerSize > static_cast<uintmax_t>(freeKiB) * 1024
                                         ? fillerSize - static_cast<uintmax_t>(freeKiB) * 1024
                                         : 0);
    bool committed = false;
    {
      SettingsStore store(StorePath(dir));
      FileSystem files(dir);
      SaveTransaction t(files, store);
      StageNewSave(t);
      committed = t.Commit();
      if (!committed) {
        EXPECT_EQ(t.Result().problem, SaveProblem::kDiskFull) << t.Result().detail;
      }
    }
    const bool pending = fs::exists(dir + "/save.journal");
    sawPending |= pending;
    auto readWithoutFiller = [&] {
      State s = RecoverAndRead(dir);
      s.files.erase("filler");
      return s;
    };
    // Still full: exactly one of the two saves, and the journal's files stay.
    const State full = readWithoutFiller();
    if (!pending) {
      EXPECT_EQ(full, committed ? NewState() : OldState()) << Describe(full);
      continue;
    }
    State shown = full;  // what the game reads: the journal's own files aside
    std::erase_if(shown.files,
                  [](const auto& f) { return f.first.ends_with(".staged") || f.first == "save.journal"; });
    EXPECT_TRUE(shown == OldState() || shown == NewState()) << Describe(full);
    fs::remove(dir + "/filler");
    const State roomy = readWithoutFiller();
    EXPECT_EQ(roomy, NewState()) << Describe(roomy);
  }
  EXPECT_TRUE(sawPending);
}

// Something that is not a file at a name the save writes (a directory at
// a parcel's, at a staging name, at the journal's) is moved aside; the save
// lands.
TEST_F(SaveTransactionTest, ObstaclesAtSaveNamesAreMovedAsideAndTheSaveLands) {
  for (const std::string& name :
       {std::string(kGameD), std::string(kGameA) + ".staged", std::string("save.journal")}) {
    SCOPED_TRACE(name);
    TestDir dir;
    WriteOldSave(dir.path);
    fs::create_directories(dir.path + "/" + name + "/inside");
    {
      SettingsStore store(StorePath(dir.path));
      FileSystem files(dir.path);
      SaveTransaction t(files, store);
      ASSERT_TRUE(StageNewSave(t));
      EXPECT_TRUE(t.Commit()) << t.Result().detail;
    }
    EXPECT_TRUE(fs::is_directory(dir.path + "/" + name + ".obstacle-1/inside"));
    fs::remove_all(dir.path + "/" + name + ".obstacle-1");
    EXPECT_EQ(RecoverAndRead(dir.path), NewState());
  }
}

// A staged file that is gone counts as renamed only when its target is that
// file; a save of which nothing has landed is then dropped whole.
TEST_F(SaveTransactionTest, MissingStagedFileIsNotTakenAsDone) {
  const SaveShape shape = MeasureSave();
  TestDir dir;
  WriteOldSave(dir.path);
  ASSERT_TRUE(SaveInChild(dir.path, ScriptedFs::Mode::KillAfter, shape.journalWrite));
  ASSERT_TRUE(fs::remove(dir.path + "/" + kGameB + ".staged"));
  EXPECT_EQ(RecoverAndRead(dir.path), OldState());
  EXPECT_EQ(SaveStatus::Last().problem, SaveProblem::kDamaged);
  EXPECT_TRUE(SaveStatus::Last().atStart);
  EXPECT_EQ(SaveStatus::Message(), "The last save could not be completed: its files were damaged.");
}

// A start that could not finish the last save (its store could not be
// written) plays from the save before it; the run's own save then replaces
// the unfinished one instead of finishing it over the run's state.
TEST_F(SaveTransactionTest, ASaveReplacesAnUnfinishedOneTheRunDidNotStartFrom) {
  const SaveShape shape = MeasureSave();
  TestDir dir;
  WriteOldSave(dir.path);
  ASSERT_TRUE(SaveInChild(dir.path, ScriptedFs::Mode::KillAfter, shape.journalWrite));
  {
    SettingsStore readOnly(StorePath(dir.path), SettingsStore::Access::kReadOnly);
    FileSystem files(dir.path);
    EXPECT_FALSE(SaveTransaction::Recover(files, readOnly));
    EXPECT_EQ(SaveStatus::Last().problem, SaveProblem::kReadOnly);
    EXPECT_EQ(SaveStatus::Message(),
              "The last save could not be completed: the data folder cannot be written.");
    EXPECT_EQ(readOnly.GetInt("g_0_iCoinCount"), 100);  // the run plays the old save
  }
  {
    SettingsStore store(StorePath(dir.path));
    FileSystem files(dir.path);
    ASSERT_TRUE(SaveTransaction::PrepareSave(files, store));
    SaveTransaction t(files, store);
    ASSERT_TRUE(t.Stage(kGameB, "newer B"));
    ASSERT_TRUE(t.StageSetting("g_0_iCoinCount", 120));
    ASSERT_TRUE(t.Commit());
    EXPECT_EQ(SaveStatus::Message(), "");
  }
  State expected = OldState();
  expected.files[kGameB] = "newer B";
  expected.settings["g_0_iCoinCount"] = "120";
  const State after = RecoverAndRead(dir.path);
  EXPECT_EQ(after, expected) << Describe(after);
}

// A failed commit of this run is finished before its next save: the run's
// state comes from it.
TEST_F(SaveTransactionTest, ThisRunsUnfinishedSaveIsFinishedBeforeTheNextSave) {
  const SaveShape shape = MeasureSave();
  TestDir dir;
  WriteOldSave(dir.path);
  SettingsStore store(StorePath(dir.path));
  ScriptedFs files(dir.path);
  {
    files.mode = ScriptedFs::Mode::Fail;
    files.at = shape.IndexOf(std::string("Move ") + kGameB + ".staged");
    ASSERT_GT(files.at, shape.journalWrite);
    SaveTransaction t(files, store);
    ASSERT_TRUE(StageNewSave(t));
    EXPECT_FALSE(t.Commit());
    EXPECT_EQ(t.Result().problem, SaveProblem::kFailed);
    files.mode = ScriptedFs::Mode::None;
  }
  ASSERT_TRUE(SaveTransaction::PrepareSave(files, store));
  EXPECT_EQ(ReadState(dir.path, store), NewState()) << Describe(ReadState(dir.path, store));
}

// Holds the thread that reaches it until the test opens it.
class Gate {
 public:
  void Pass() {
    std::unique_lock lock(mutex_);
    arrived_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  void WaitArrived() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return arrived_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false;
  bool open_ = false;
};

// On the writer thread the frame goes on while the save lands: the outcome
// is told only once it has, and what play writes meanwhile (the store, a
// moved parcel's file again) comes after the save, not into it.
TEST_F(SaveTransactionTest, QueuedCommitLandsWholeWhilePlayGoesOn) {
  TestDir dir;
  WriteOldSave(dir.path);
  SettingsStore store(StorePath(dir.path));
  ScriptedFs disk(dir.path);
  Gate gate;
  const std::string firstStaged = std::string(kGameA) + ".staged";
  disk.onCall = [&](const std::string& what, const std::string& name) {
    if (what == "Write" && name == firstStaged) gate.Pass();
  };
  {
    QueuedFileSystem files(disk);
    SaveTransaction t(files, store);
    ASSERT_TRUE(StageNewSave(t));
    // Staged in memory: nothing of the save is on disk yet.
    EXPECT_TRUE(StagingLeftovers(dir.path).empty());
    SaveStatus::SetLast(SaveResult::Failure(SaveProblem::kFailed, "the save before"));
    t.CommitLater();
    gate.WaitArrived();
    EXPECT_FALSE(t.Landed());
    EXPECT_EQ(SaveStatus::Last().detail, "the save before");
    files.WriteAllText(files.PathOf(kTempC), "temp C again", FileSystem::Durability::kCached);
    EXPECT_EQ(files.ReadAllText(files.PathOf(kTempC)), "temp C again");
    store.SetInt("bMusic", 0);
    EXPECT_TRUE(store.CommitUnlessHeld());
    // Asked after a file the save changes, the frame waits for it.
    gate.Open();
    EXPECT_EQ(files.ReadAllText(files.PathOf(kGameA)), "new A");
    EXPECT_TRUE(t.Landed());
    EXPECT_FALSE(t.Failed());
    EXPECT_TRUE(SaveStatus::Last().Ok());
    // The names it kept follow what the save left.
    EXPECT_TRUE(files.Exists(files.PathOf(kGameD)));
    EXPECT_FALSE(files.Exists(files.PathOf(kTempA)));
    EXPECT_TRUE(files.Exists(files.PathOf(kTempC)));
    EXPECT_FALSE(files.Exists(files.PathOf("save.journal")));
    EXPECT_TRUE(files.ListFileNames("", ".staged").empty());
  }
  State expected = NewState();
  expected.files[kTempC] = "temp C again";
  expected.settings["bMusic"] = "0";
  EXPECT_EQ(ReadState(dir.path, store), expected) << Describe(ReadState(dir.path, store));
  EXPECT_EQ(RecoverAndRead(dir.path), expected);
}

// A disk that is full when the writer thread gets to the save (or was for a
// parcel file written before it) fails it with the reason and keeps the
// last save whole.
TEST_F(SaveTransactionTest, QueuedCommitOnAFullDiskKeepsTheLastSave) {
  for (const bool earlierWrite : {false, true}) {
    SCOPED_TRACE(earlierWrite ? "a parcel file before the save" : "the save's own files");
    TestDir dir;
    WriteOldSave(dir.path);
    SettingsStore store(StorePath(dir.path));
    ScriptedFs disk(dir.path);
    {
      QueuedFileSystem files(disk);
      SaveTransaction t(files, store);
      ASSERT_TRUE(StageNewSave(t));
      disk.budget = 0;
      if (earlierWrite)
        files.WriteAllText(files.PathOf(kTempOther), "more of game 12", FileSystem::Durability::kCached);
      t.CommitLater();
      t.WaitLanded();
      EXPECT_TRUE(t.Failed());
      EXPECT_EQ(t.Result().PlayerText(), "The game could not be saved: the disk is full.");
      EXPECT_EQ(SaveStatus::Last().problem, SaveProblem::kDiskFull);
      disk.budget = -1;  // the parcel file is written once there is room
    }
    State expected = OldState();
    if (earlierWrite) expected.files[kTempOther] = "more of game 12";
    EXPECT_EQ(ReadState(dir.path, store), expected) << Describe(ReadState(dir.path, store));
  }
}

}  // namespace
}  // namespace underdig
