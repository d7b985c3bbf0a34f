#include "platform/save_transaction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/file_system.h"
#include "platform/log.h"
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
    if (!Before("Write", path, true) || readOnly) return false;
    const bool r = FileSystem::WriteAllText(path, text, durability);
    After();
    return r;
  }
  bool Delete(const std::string& path) override {
    if (!Before("Delete", path, true) || readOnly) return false;
    const bool r = FileSystem::Delete(path);
    After();
    return r;
  }
  bool Move(const std::string& from, const std::string& to) override {
    if (!Before("Move", from, true) || readOnly) return false;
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
  // False when this call is to fail; answers about existence and listings
  // are never falsified, only operations that can report failure.
  bool Before(const char* what, const std::string& path, bool canFail) const {
    ++count;
    trace.push_back(std::string(what) + " " + FileNameOf(path));
    if (count != at) return true;
    if (mode == Mode::KillBefore) ::raise(SIGKILL);
    return !(mode == Mode::Fail && canFail);
  }
  void After() const {
    if (count == at && mode == Mode::KillAfter) ::raise(SIGKILL);
  }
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

// Runs the new save in a child process with the given script and reports
// how the child ended: true when it was killed.
bool SaveInChild(const std::string& dir, ScriptedFs::Mode mode, int at) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    SettingsStore store(StorePath(dir));
    ScriptedFs files(dir);
    files.mode = mode;
    files.at = at;
    bool ok = false;
    {
      SaveTransaction t(files, store);
      ok = StageNewSave(t) && t.Commit();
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
};

SaveShape MeasureSave() {
  TestDir dir;
  WriteOldSave(dir.path);
  SettingsStore store(StorePath(dir.path));
  ScriptedFs files(dir.path);
  SaveTransaction t(files, store);
  EXPECT_TRUE(StageNewSave(t));
  EXPECT_TRUE(t.Commit());
  SaveShape shape;
  shape.calls = files.count;
  for (size_t i = 0; i < files.trace.size(); ++i) {
    if (files.trace[i] == "Write save.journal") shape.journalWrite = static_cast<int>(i) + 1;
  }
  EXPECT_GT(shape.journalWrite, 0);
  EXPECT_TRUE(files.trace.back().starts_with("Sync"));
  return shape;
}

class SaveTransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetSink([this](Log::Level level, std::string_view line) {
      if (level == Log::Level::Error) errors.emplace_back(line);
    });
  }
  void TearDown() override { Log::SetSink({}); }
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
    // call flushes the journal's removal, after every step has landed.
    const bool canFail =
        !failedCall.starts_with("Exists") && !failedCall.starts_with("List") && n != shape.calls;
    EXPECT_EQ(committed, !canFail);
    const State after = RecoverAndRead(dir.path);
    if (journalLeft || committed) {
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
  }
  EXPECT_EQ(ReadState(dir.path, store), OldState());
}

TEST_F(SaveTransactionTest, ReadOnlyDirectoryFailsTheSaveAndKeepsTheOldOne) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
  TestDir dir;
  WriteOldSave(dir.path);
  {
    SettingsStore store(StorePath(dir.path));
    FileSystem files(dir.path);
    ASSERT_EQ(::chmod(dir.path.c_str(), 0500), 0);
    SaveTransaction t(files, store);
    EXPECT_FALSE(StageNewSave(t));
    EXPECT_FALSE(t.Commit());
    ASSERT_EQ(::chmod(dir.path.c_str(), 0700), 0);
  }
  EXPECT_EQ(RecoverAndRead(dir.path), OldState());
}

// The process dies just before or just after any call of the save. The next
// start sees exactly the old save or exactly the new one, the settings
// store (SQLite, write-ahead log) included.
TEST_F(SaveTransactionTest, KillAtAnyCallLeavesOldOrNewSaveNeverAMix) {
  const SaveShape shape = MeasureSave();
  int olds = 0;
  int news = 0;
  for (const ScriptedFs::Mode mode : {ScriptedFs::Mode::KillBefore, ScriptedFs::Mode::KillAfter}) {
    for (int n = 1; n <= shape.calls + 1; ++n) {
      SCOPED_TRACE(std::string(mode == ScriptedFs::Mode::KillBefore ? "before" : "after") + " call " +
                   std::to_string(n));
      TestDir dir;
      WriteOldSave(dir.path);
      const bool killed = SaveInChild(dir.path, mode, n);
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

std::vector<std::string> StagingLeftovers(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".staged") != std::string::npos || name.starts_with("save.journal")) names.push_back(name);
  }
  return names;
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
    files.at = 2;  // Exists, then Read of the journal
    EXPECT_FALSE(SaveTransaction::Recover(files, store));
    ASSERT_EQ(files.trace.at(1), "Read save.journal");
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
    files.at = shape.calls - 3;  // the delete of the live parcel's temporary file
    SaveTransaction t(files, store);
    ASSERT_TRUE(StageNewSave(t));
    EXPECT_FALSE(t.Commit());
    ASSERT_EQ(files.trace.at(static_cast<size_t>(files.at) - 1), std::string("Delete ") + kTempA);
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

TEST_F(SaveTransactionTest, MoveSourceGoneBeforeCommitFailsTheSave) {
  TestDir dir;
  WriteOldSave(dir.path);
  {
    SettingsStore store(StorePath(dir.path));
    FileSystem files(dir.path);
    SaveTransaction t(files, store);
    ASSERT_TRUE(StageNewSave(t));
    ASSERT_TRUE(files.Delete(files.PathOf(kTempC)));
    EXPECT_FALSE(t.Commit());
  }
  State expected = OldState();
  expected.files.erase(kTempC);
  EXPECT_EQ(RecoverAndRead(dir.path), expected);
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

}  // namespace
}  // namespace underdig
