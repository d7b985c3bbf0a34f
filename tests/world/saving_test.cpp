#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>

#include "platform/queued_file_system.h"
#include "platform/save_status.h"
#include "platform/save_transaction.h"
#include "test_dir.h"
#include "world_fixture.h"

namespace underdig {
namespace {

using testing::FilesStarting;
using testing::World;
using Types = CellInfo::CellTypes;
using Subs = CellInfo::CellSubTypes;

// Cells used below: A lies in parcel (-10,-15) of the start window, B in
// parcel (30,-5), live once the window is rebuilt around it.
constexpr int kAx = -12, kAy = -13;
constexpr int kBx = 27, kBy = -7;

std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (!name.starts_with("parcel_")) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[name].assign(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

void Dig(World& w, int x, int y) {
  if (!w.At(x, y)) w.mngr->MoveTo(static_cast<float>(x), static_cast<float>(y));
  w.Set(x, y, Types::Dirt_Bg);
}

bool IsDug(World& w, int x, int y) {
  if (!w.At(x, y)) w.mngr->MoveTo(static_cast<float>(x), static_cast<float>(y));
  return w.Info(x, y).GetCellType() == Types::Dirt_Bg;
}

// Dig A, move on so that its parcel leaves (its temporary file is written),
// dig B, whose parcel stays live.
void DigBothAndReturn(World& w) {
  Dig(w, kAx, kAy);
  w.mngr->MoveTo(30, -5);
  Dig(w, kBx, kBy);
}

TEST(SavingTest, SavedDigsComeBackAfterARestart) {
  TestDir dir;
  {
    World w(dir.path);
    w.Prepared().Start();
    DigBothAndReturn(w);
    EXPECT_EQ(FilesStarting(*w.files, "parcel_temp_"), std::vector<std::string>{"parcel_temp_1_m10_m15.txt"});
    ASSERT_TRUE(w.mngr->SaveGame());
    // The leaving parcel's file was promoted; the live ones wrote their game files.
    EXPECT_TRUE(FilesStarting(*w.files, "parcel_temp_").empty());
    EXPECT_TRUE(ParcelFile("parcel_game_1_p30_m5").GetBool("IsExists"));
    EXPECT_TRUE(ParcelFile("parcel_game_1_m10_m15").GetBool("IsExists"));
  }
  World w(dir.path);
  w.Start();
  EXPECT_TRUE(IsDug(w, kBx, kBy));
  EXPECT_TRUE(IsDug(w, kAx, kAy));
}

// The game's writer thread in front of the disk, owning the disk it writes to.
struct DiskBelow {
  explicit DiskBelow(const std::string& dir) : disk(dir) {}
  FileSystem disk;
};
class QueuedOnDisk : private DiskBelow, public QueuedFileSystem {
 public:
  explicit QueuedOnDisk(const std::string& dir) : DiskBelow(dir), QueuedFileSystem(disk) {}
};

// A test double of the disk with the writer thread in front, as the game
// runs: its faults reach the queued writes too.
template <typename Disk>
struct HoldsDisk {
  explicit HoldsDisk(const std::string& dir) : disk(dir) {}
  Disk disk;
};
template <typename Disk>
class QueuedOver : private HoldsDisk<Disk>, public QueuedFileSystem {
 public:
  explicit QueuedOver(const std::string& dir) : HoldsDisk<Disk>(dir), QueuedFileSystem(this->disk) {}
  Disk& Below() { return this->disk; }
};

// The double alone, or behind the writer thread; double points at it.
template <typename Disk>
std::unique_ptr<FileSystem> MakeFiles(const std::string& dir, bool queued, Disk*& double_) {
  if (!queued) {
    auto plain = std::make_unique<Disk>(dir);
    double_ = plain.get();
    return plain;
  }
  auto q = std::make_unique<QueuedOver<Disk>>(dir);
  double_ = &q->Below();
  return q;
}

// As the game plays: temporary files written behind the frame are promoted
// by a save, and a restart reads what was saved.
TEST(SavingTest, SavedDigsComeBackThroughTheWriterThread) {
  TestDir dir;
  {
    World w(dir.path, 1, 9, std::make_unique<QueuedOnDisk>(dir.path));
    w.Prepared().Start();
    DigBothAndReturn(w);
    w.mngr->MoveTo(-10, -15);  // A's parcel back: read from the queue or the disk
    EXPECT_TRUE(IsDug(w, kAx, kAy));
    w.mngr->MoveTo(30, -5);
    ASSERT_TRUE(w.mngr->SaveGame());
    EXPECT_TRUE(FilesStarting(*w.files, "parcel_temp_").empty());
    Dig(w, kAx, kAy + 1);
    w.mngr->MoveTo(200, -300);  // unsaved play on its way to the disk at the end
  }
  World w(dir.path, 1, 9, std::make_unique<QueuedOnDisk>(dir.path));
  w.Start();
  EXPECT_TRUE(IsDug(w, kBx, kBy));
  EXPECT_TRUE(IsDug(w, kAx, kAy));
  EXPECT_FALSE(IsDug(w, kAx, kAy + 1));
}

TEST(SavingTest, UnsavedDigsAreGoneAfterARestart) {
  TestDir dir;
  {
    World w(dir.path);
    w.Prepared().Start();
    DigBothAndReturn(w);
    w.mngr->MoveTo(200, -300);  // B's parcel leaves too: two temporary files
    EXPECT_EQ(FilesStarting(*w.files, "parcel_temp_").size(), 2u);
  }
  World w(dir.path);
  w.Start();
  EXPECT_TRUE(FilesStarting(*w.files, "parcel_temp_").empty());
  EXPECT_FALSE(IsDug(w, kBx, kBy));
  EXPECT_FALSE(IsDug(w, kAx, kAy));
}

TEST(SavingTest, SaveWithoutChangesRewritesLiveParcelsOnly) {
  TestDir dir;
  World w(dir.path);
  w.Prepared().Start();
  const auto before = Snapshot(dir.path);
  EXPECT_FALSE(ParcelFile("parcel_game_1_p0_m5").HasKey("IsExists"));  // generated, never saved
  ASSERT_TRUE(w.mngr->SaveGame());
  const auto after = Snapshot(dir.path);
  EXPECT_EQ(before.size(), after.size());
  for (const char* name : {"parcel_game_1_p0_m5", "parcel_game_1_m10_m5", "parcel_game_1_p10_m15"}) {
    EXPECT_TRUE(ParcelFile(name).GetBool("IsExists")) << name;
  }
}

// Records how each file reached the disk.
class RecordingFiles : public FileSystem {
 public:
  using FileSystem::FileSystem;
  std::map<std::string, Durability> writes;
  std::vector<std::string> synced;
  bool WriteAllText(const std::string& p, std::string_view t, Durability durability) override {
    writes[FileNameOf(p)] = durability;
    return FileSystem::WriteAllText(p, t, durability);
  }
  bool SyncFile(const std::string& p) override {
    synced.push_back(FileNameOf(p));
    return FileSystem::SyncFile(p);
  }
};

// Frames only write files whose loss costs nothing saved, without flushing
// them; the save flushes what it adopts.
TEST(SavingTest, OnlyTheSaveFlushesToDisk) {
  using D = FileSystem::Durability;
  TestDir dir;
  auto owned = std::make_unique<RecordingFiles>(dir.path);
  RecordingFiles& files = *owned;
  World w(dir.path, 1, 9, std::move(owned));
  w.Prepared().Start();
  EXPECT_EQ(files.writes.at("parcel_game_1_p0_m5.txt"), D::kCached);  // generated terrain
  DigBothAndReturn(w);
  EXPECT_EQ(files.writes.at("parcel_temp_1_m10_m15.txt"), D::kCached);
  files.writes.clear();
  ASSERT_TRUE(w.mngr->SaveGame());
  // The promoted file's content reaches the disk as a staged copy.
  EXPECT_EQ(files.writes.count("parcel_game_1_m10_m15.txt.staged"), 1u);
  // Staged files flush their content; the journal's write flushes their names.
  for (const auto& [name, durability] : files.writes) {
    EXPECT_EQ(durability, name.ends_with(".staged") ? D::kContentOnly : D::kOnDisk) << name;
  }
  EXPECT_FALSE(files.writes.empty());
}

TEST(SavingTest, OtherGamesTemporaryFilesAreLeftToTheNextStart) {
  TestDir dir;
  World w(dir.path);  // game 1
  w.Prepared().Start();
  // Left over from a run of game 12 (and game 11) that ended without saving.
  for (const char* name : {"parcel_temp_12_p0_m5.txt", "parcel_temp_11_p0_m5.txt"}) {
    ASSERT_TRUE(w.files->WriteAllText(w.files->PathOf(name), "IsExists : True : System.Boolean"));
  }
  Dig(w, kAx, kAy);
  w.mngr->MoveTo(30, -5);
  ASSERT_TRUE(w.mngr->SaveGame());
  EXPECT_EQ(FilesStarting(*w.files, "parcel_temp_"),
            (std::vector<std::string>{"parcel_temp_11_p0_m5.txt", "parcel_temp_12_p0_m5.txt"}));
  EXPECT_FALSE(w.files->Exists(w.files->PathOf("parcel_game_12_p0_m5.txt")));
  EXPECT_TRUE(ParcelFile("parcel_game_1_m10_m15").GetBool("IsExists"));
  w.mngr->StartGame(true);
  EXPECT_TRUE(FilesStarting(*w.files, "parcel_temp_").empty());
}

// An enciphered game file is read in preference to the plain one: promoting
// a plain temporary file beside it (A), or saving a live parcel over it (B),
// must not leave the old block in charge.
TEST(SavingTest, PromotionIsNotHiddenByAnEncipheredGameFile) {
  TestDir dir;
  {
    World w(dir.path);
    w.Prepared().Start();
    w.mngr->MoveTo(30, -5);  // B's parcel is generated too
    for (const char* name : {"parcel_game_1_m10_m15", "parcel_game_1_p30_m5"}) {
      ParcelFile f(name);  // complete, as generated
      f.EnableEncryption(true);
      f.SetBool("IsExists", true);
      f.Flush();
      ASSERT_TRUE(w.files->Exists(f.SecureFileName())) << name;
    }
  }
  {
    World w(dir.path);
    w.Start();
    DigBothAndReturn(w);
    ASSERT_TRUE(w.mngr->SaveGame());
  }
  World w(dir.path);
  w.Start();
  EXPECT_TRUE(IsDug(w, kAx, kAy));
  EXPECT_TRUE(IsDug(w, kBx, kBy));
}

// The rescue restarts the window without dropping what was dug.
TEST(SavingTest, ARestartWithoutRemovalKeepsTheDugWorld) {
  TestDir dir;
  World w(dir.path);
  w.Prepared().Start();
  DigBothAndReturn(w);
  w.mngr->StartGame(false);
  EXPECT_EQ(w.mngr->parcelC->iWorldX, 0);
  EXPECT_EQ(w.mngr->parcelC->iWorldY, -5);
  EXPECT_EQ(FilesStarting(*w.files, "parcel_temp_").size(), 2u);
  EXPECT_TRUE(IsDug(w, kAx, kAy));
  EXPECT_TRUE(IsDug(w, kBx, kBy));
}

// The data directory's own path holding the tag must neither make other files
// temporary ones nor bend the promoted name into another directory.
TEST(SavingTest, TemporaryFilesAreMatchedByFileNameOnly) {
  TestDir dir("parcel_temp_1_");
  {
    World w(dir.path);
    w.Prepared().Start();
    Dig(w, kAx, kAy);
    w.mngr->MoveTo(30, -5);
    ASSERT_TRUE(w.mngr->SaveGame());
    EXPECT_TRUE(ParcelFile("parcel_game_1_m10_m15").GetBool("IsExists"));
  }
  World w(dir.path);
  w.Start();  // removes temporary files: none of the game files
  EXPECT_FALSE(FilesStarting(*w.files, "parcel_game_").empty());
  EXPECT_TRUE(IsDug(w, kAx, kAy));
}

// Fails every write and move once armed, as a full or read-only disk would.
class FailingFiles : public FileSystem {
 public:
  using FileSystem::FileSystem;
  // Atomic: the writer thread writes through it too.
  std::atomic<bool> armed{false};
  std::atomic<int> failAfter{0};  // operations that still succeed once armed
  bool Fail() { return armed && failAfter.fetch_sub(1) <= 0; }
  bool WriteAllText(const std::string& p, std::string_view t, Durability durability) override {
    return !Fail() && FileSystem::WriteAllText(p, t, durability);
  }
  bool Move(const std::string& a, const std::string& b) override { return !Fail() && FileSystem::Move(a, b); }
};

struct Outcome {
  bool aDug, bDug;
  int coins;
  int earned, deepest;  ///< two of the records, saved with the rest
  bool IsOld() const { return !aDug && !bDug && coins == 100 && earned == 0 && deepest == 0; }
  bool IsNew() const { return aDug && bDug && coins == 777 && earned == 4242 && deepest == 77; }
};

// The profile and records of the new save: 777 coins, and records that
// must land (or not) with them.
void SetNewValues(US& us) {
  us.iCoinCount = 777;
  us.records.iCoinsEarned = 4242;
  us.records.iDeepestRow = 77;
}

Outcome Restart(const std::string& dir) {
  World w(dir);
  w.Start();  // recovers first
  Outcome o{IsDug(w, kAx, kAy), IsDug(w, kBx, kBy), w.us->iCoinCount, w.us->records.iCoinsEarned,
            w.us->records.iDeepestRow};
  EXPECT_TRUE(w.files->ListFileNames("", ".staged").empty());
  return o;
}

// The old save: nothing dug, 100 coins.
void MakeOldSave(const std::string& dir) {
  World w(dir);
  w.Prepared().Start();
  ASSERT_TRUE(w.mngr->SaveGame());
}

// Refuses to keep broken files aside, as a directory that took no new names would.
class NoSetAsideFiles : public FileSystem {
 public:
  using FileSystem::FileSystem;
  bool Move(const std::string& a, const std::string& b) override {
    return b.find(".corrupt-") == std::string::npos && FileSystem::Move(a, b);
  }
};

TEST(SavingTest, ASaveNeverWritesOverABrokenGameFileThatStayedInPlace) {
  TestDir dir;
  const std::string broken = dir.path + "/parcel_game_1_p0_m5.txt";
  std::ofstream(broken) << "k : 5";
  World w(dir.path, 1, 9, std::make_unique<NoSetAsideFiles>(dir.path));
  w.Prepared().Start();
  EXPECT_FALSE(w.mngr->SaveGame());
  EXPECT_EQ(*w.files->ReadAllText(broken), "k : 5");
}

TEST(SavingTest, AFailedSaveReportsFailureAndLosesNothing) {
  for (bool queued : {false, true}) {
    for (bool retry : {false, true}) {
      for (int failAfter : {0, 3, 6, 9, 13, 17}) {
        SCOPED_TRACE("fail after " + std::to_string(failAfter) + (retry ? ", retry" : ", restart") +
                     (queued ? ", through the writer thread" : ""));
        TestDir dir;
        MakeOldSave(dir.path);
        FailingFiles* failing = nullptr;
        std::unique_ptr<FileSystem> owned = MakeFiles(dir.path, queued, failing);
        FailingFiles& files = *failing;
        {
          World w(dir.path, 1, 9, std::move(owned));
          w.Start();
          DigBothAndReturn(w);
          SetNewValues(*w.us);
          ASSERT_TRUE(w.files->Drain());
          const auto beforeSave = Snapshot(dir.path);  // old save + A's temporary file
          files.armed = true;
          files.failAfter = failAfter;
          const bool ok = w.mngr->SaveGame().Ok();
          files.armed = false;
          if (ok) continue;  // the save needed fewer operations
          if (failAfter == 0) {
            EXPECT_EQ(Snapshot(dir.path), beforeSave);
            EXPECT_EQ(w.settings->GetInt("g_1_iCoinCount", 0), 100);
          }
          if (retry) {
            // Play went on; the next save lands everything.
            ASSERT_TRUE(w.mngr->SaveGame());
          }
        }
        const Outcome o = Restart(dir.path);
        if (retry) {
          EXPECT_TRUE(o.IsNew());
        } else {
          EXPECT_TRUE(o.IsOld() || o.IsNew()) << "A " << o.aDug << " B " << o.bDug << " coins " << o.coins;
        }
      }
    }
  }
}

// Kills the process at the n-th write, move or delete of the save.
class KillingFiles : public FileSystem {
 public:
  using FileSystem::FileSystem;
  std::atomic<int> killAt{-1};  // the writer thread counts too
  void Tick() {
    if (killAt > 0 && killAt.fetch_sub(1) == 1) ::raise(SIGKILL);
  }
  bool WriteAllText(const std::string& p, std::string_view t, Durability durability) override {
    Tick();
    return FileSystem::WriteAllText(p, t, durability);
  }
  bool Move(const std::string& a, const std::string& b) override {
    Tick();
    return FileSystem::Move(a, b);
  }
  bool Delete(const std::string& p) override {
    Tick();
    return FileSystem::Delete(p);
  }
  bool SyncFile(const std::string& p) override {
    Tick();
    return FileSystem::SyncFile(p);
  }
  bool SyncDirectory() override {
    Tick();
    return FileSystem::SyncDirectory();
  }
};

// A child plays from the last save, digs, and saves; it is killed at the n-th
// file operation of that save (never, for n = 0), on the disk itself or
// behind the game's writer thread.
void SaveInChild(const std::string& dir, int killAt, bool queued) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    KillingFiles* killing = nullptr;
    std::unique_ptr<FileSystem> owned = MakeFiles(dir, queued, killing);
    KillingFiles& files = *killing;
    {
      World w(dir, 1, 9, std::move(owned));
      w.Start();
      DigBothAndReturn(w);
      SetNewValues(*w.us);
      files.killAt = killAt;
      const bool ok = w.mngr->SaveGame().Ok();
      ::_exit(ok ? 0 : 3);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  if (killAt == 0) {
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

TEST(SavingTest, ASaveKilledAtAnyPointLeavesTheOldOrTheNewSave) {
  for (bool queued : {false, true}) {
    SCOPED_TRACE(queued ? "through the writer thread" : "on the disk");
    bool sawOld = false, sawNew = false;
    for (int killAt = 1; killAt <= 40; killAt += 3) {
      TestDir dir;
      MakeOldSave(dir.path);
      SaveInChild(dir.path, killAt, queued);
      const Outcome o = Restart(dir.path);
      const bool isOld = o.IsOld();
      const bool isNew = o.IsNew();
      EXPECT_TRUE(isOld || isNew) << "killed at " << killAt << ": A " << o.aDug << " B " << o.bDug
                                  << " coins " << o.coins;
      sawOld |= isOld;
      sawNew |= isNew;
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
  }
}

// A start that cannot delete a temporary file (left by a run that did not
// save) never plays or saves it: moved aside where that works, ignored for
// the run where not. The run's own changes to that parcel are saved as usual.
TEST(SavingTest, ATemporaryFileThatCannotBeDeletedAtStartIsNeverLoaded) {
  class NoDeletes : public FileSystem {
   public:
    using FileSystem::FileSystem;
    bool movesToo = false;
    bool Delete(const std::string& p) override {
      if (FileNameOf(p).find("parcel_temp_") == std::string::npos) return FileSystem::Delete(p);
      SetLastError(EBUSY);
      return false;
    }
    bool Move(const std::string& a, const std::string& b) override {
      if (movesToo && FileNameOf(a).find("parcel_temp_") != std::string::npos) {
        SetLastError(EBUSY);
        return false;
      }
      return FileSystem::Move(a, b);
    }
  };
  for (bool movesToo : {false, true}) {
    SCOPED_TRACE(movesToo ? "nor moved" : "moved aside");
    TestDir dir;
    MakeOldSave(dir.path);
    {
      World w(dir.path);
      w.Start();
      Dig(w, kAx, kAy);
      w.mngr->MoveTo(30, -5);  // A's parcel leaves: unsaved play in its temporary file
      ASSERT_EQ(FilesStarting(*w.files, "parcel_temp_").size(), 1u);
    }
    {
      auto owned = std::make_unique<NoDeletes>(dir.path);
      owned->movesToo = movesToo;
      World w(dir.path, 1, 9, std::move(owned));
      w.Start();
      EXPECT_EQ(FilesStarting(*w.files, "parcel_temp_").size(), movesToo ? 1u : 0u);
      EXPECT_FALSE(IsDug(w, kAx, kAy));
      w.mngr->MoveTo(0, -5);
      ASSERT_TRUE(w.mngr->SaveGame());
    }
    World w(dir.path);
    w.Start();
    EXPECT_FALSE(IsDug(w, kAx, kAy));
    EXPECT_TRUE(w.files->ListFileNames("parcel_temp_", "").empty());  // the set-aside copy goes too
  }
}

// A save whose journal is on disk but whose settings could not be committed
// (here another writer holds the store; a full disk does the same), then a
// start that cannot finish it either (the store cannot be written): that run
// plays the old save, its start removes temporary files without harm to the
// journal, and the player is told. A later start that can write finishes the
// new save whole.
TEST(SavingTest, AnUnfinishedSaveThatAStartCannotFinishStaysWholeForALaterStart) {
  SaveStatus::Reset();
  TestDir dir;
  MakeOldSave(dir.path);
  {
    World w(dir.path);
    w.Start();
    DigBothAndReturn(w);
    SetNewValues(*w.us);
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path + "/settings.sqlite3").c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const SaveResult r = w.mngr->SaveGame();
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    EXPECT_FALSE(r);
    EXPECT_TRUE(w.files->Exists(w.files->PathOf("save.journal")));
  }
  {
    World w(dir.path, 1, 9, nullptr, SettingsStore::Access::kReadOnly);
    w.Start();
    EXPECT_EQ(SaveStatus::Message(),
              "The last save could not be completed: the data folder cannot be written.");
    EXPECT_FALSE(IsDug(w, kAx, kAy));
    EXPECT_FALSE(IsDug(w, kBx, kBy));
    EXPECT_EQ(w.us->iCoinCount, 100);
    const SaveResult r = w.mngr->SaveGame();
    EXPECT_EQ(r.problem, SaveProblem::kReadOnly);
    EXPECT_EQ(SaveStatus::Message(), "The game could not be saved: the data folder cannot be written.");
  }
  SaveStatus::Reset();
  const Outcome o = Restart(dir.path);
  EXPECT_TRUE(o.IsNew()) << "A " << o.aDug << " B " << o.bDug << " coins " << o.coins;
  EXPECT_EQ(SaveStatus::Message(), "");
}

// A data directory on a read-only disk (where the test may mount one): the
// saved game is played as it was saved, the save is refused with the
// reason, and not one file changes.
TEST(SavingTest, ReadOnlyDataDirectoryPlaysTheSavedGameAndWritesNothing) {
  SaveStatus::Reset();
  TestDir dir;
  MakeOldSave(dir.path);
  {
    World w(dir.path);
    w.Start();
    DigBothAndReturn(w);
    SetNewValues(*w.us);
    ASSERT_TRUE(w.mngr->SaveGame());
  }
  auto before = Snapshot(dir.path);
  std::ifstream storeIn(dir.path + "/settings.sqlite3", std::ios::binary);
  const std::string storeBytes(std::istreambuf_iterator<char>(storeIn), {});
  {
    ReadOnlyMount readOnly(dir.path);
    if (!readOnly.Active()) GTEST_SKIP() << "cannot mount here";
    World w(dir.path);
    w.Start();
    EXPECT_EQ(w.us->iCoinCount, 777);
    EXPECT_TRUE(IsDug(w, kAx, kAy));
    EXPECT_TRUE(IsDug(w, kBx, kBy));
    w.Set(kBx, kBy - 1, Types::Dirt_Bg);
    const SaveResult r = w.mngr->SaveGame();
    EXPECT_EQ(r.problem, SaveProblem::kReadOnly);
  }
  EXPECT_EQ(Snapshot(dir.path), before);
  std::ifstream storeAfter(dir.path + "/settings.sqlite3", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(storeAfter), {}), storeBytes);
  SaveStatus::Reset();
}

TEST(SavingTest, FirstStartPreparesTheStartAreaAndLaysTheSampleTube) {
  TestDir dir;
  {
    World w(dir.path);
    w.Start();
    EXPECT_TRUE(w.us->bWorldBuffered);
    EXPECT_TRUE(w.us->bTubeSampleCreated);
    // 72 prepared parcels plus the six of the start window, all written.
    EXPECT_EQ(FilesStarting(*w.files, "parcel_game_1_").size(), 78u);
    for (const char* name :
         {"parcel_game_1_p30_m35.txt", "parcel_game_1_m70_m75.txt", "parcel_game_1_p70_m25.txt"}) {
      EXPECT_TRUE(w.files->Exists(w.files->PathOf(name))) << name;
    }
    EXPECT_TRUE(FilesStarting(*w.files, "parcel_temp_").empty());
    // The tube is in the game file right after the start: column 2 is column 7
    // of parcel (0,-5), row y is row -y.
    ParcelFile file("parcel_game_1_p0_m5");
    for (int y = 0; y >= -6; --y) {
      const std::string key = "7_" + std::to_string(-y) + "_";
      EXPECT_EQ(file.GetInt(key + "cellType"), static_cast<int>(y == 0 ? Types::GrassBg : Types::Dirt_Bg))
          << y;
      EXPECT_EQ(file.GetInt(key + "cellSubType"), static_cast<int>(y == -6 ? Subs::None : Subs::TubeTB)) << y;
      EXPECT_TRUE(file.GetBool(key + "bRevealed")) << y;
    }
  }
  // A later start neither prepares again nor lays the tube again.
  {
    World w(dir.path);
    w.Start();
    EXPECT_EQ(FilesStarting(*w.files, "parcel_game_1_").size(), 78u);
    w.Set(2, -1, Types::Dirt_0);
    ASSERT_TRUE(w.mngr->SaveGame());
  }
  World w(dir.path);
  w.Start();
  EXPECT_EQ(w.Info(2, -1).GetCellType(), Types::Dirt_0);
  EXPECT_EQ(w.Info(2, -1).GetCellSubType(), Subs::None);
}

// A new game's first start makes its world a window a frame; killed after
// some of them, it leaves nothing that says the world was made (the profile
// is saved only after the last), only whole blocks of generated terrain. A
// later start then makes the rest, keeps those blocks as generated terrain
// is always kept, and ends as whole as an uncut start.
TEST(SavingTest, AFirstStartKilledWhileItsWorldIsMadeIsMadeWholeLater) {
  for (bool queued : {false, true}) {
    for (int frames : {2, 6, 10}) {
      SCOPED_TRACE(std::string(queued ? "through the writer thread" : "on the disk") + ", killed after " +
                   std::to_string(frames) + " frames");
      TestDir dir;
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        FileSystem* below = nullptr;
        World w(dir.path, 1, 9, MakeFiles(dir.path, queued, below));
        w.Step(0.0f, frames);
        if (!w.scene->Held()) ::_exit(3);  // the world was made before the kill
        ::raise(SIGKILL);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      // A write the kill cut short is left under a name no start reads.
      auto cut = Snapshot(dir.path);
      std::vector<std::string> torn;
      std::erase_if(cut, [&torn](const auto& file) {
        if (file.first.ends_with(".txt")) return false;
        torn.push_back(file.first);
        return true;
      });
      EXPECT_LE(cut.size(), 9u * static_cast<size_t>(frames));
      for (const auto& [name, text] : cut) {
        EXPECT_TRUE(name.starts_with("parcel_game_1_")) << name;
        size_t entries = 0;
        for (size_t at = text.find(" : System."); at != std::string::npos;
             at = text.find(" : System.", at + 1))
          ++entries;
        EXPECT_EQ(entries, 500u) << name;  // every cell of the block
      }
      {
        SettingsStore store(dir.path + "/settings.sqlite3");
        EXPECT_TRUE(store.Keys("g_1_").empty());
      }
      World w(dir.path);
      w.Start();
      EXPECT_TRUE(w.us->bWorldBuffered);
      EXPECT_TRUE(w.us->bTubeSampleCreated);
      const auto whole = Snapshot(dir.path);
      EXPECT_EQ(whole.size(), 78u);
      for (const auto& [name, text] : cut) {
        // The start window's blocks are saved again, with the sample tube.
        static const std::regex kStartWindow("parcel_game_1_(m10|p0|p10)_m(5|15)\\.txt");
        if (std::regex_match(name, kStartWindow)) continue;
        EXPECT_TRUE(whole.count(name) && whole.at(name) == text) << name;
      }
      for (const std::string& name : torn) EXPECT_FALSE(whole.count(name)) << name;
    }
  }
}

}  // namespace
}  // namespace underdig
