#include "platform/queued_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/log.h"
#include "test_dir.h"

namespace underdig {
namespace {

// The real disk, with cached writes that can be held up (a slow disk) or
// made to fail (a full one). Used from the writer thread: guarded.
class GatedDisk : public FileSystem {
 public:
  using FileSystem::FileSystem;

  // Questions the frame would ask the disk.
  mutable int asked = 0;
  bool Exists(const std::string& path) const override {
    ++asked;
    return FileSystem::Exists(path);
  }
  bool IsTaken(const std::string& path) const override {
    ++asked;
    return FileSystem::IsTaken(path);
  }
  std::optional<std::string> ReadAllText(const std::string& path) const override {
    ++asked;
    return FileSystem::ReadAllText(path);
  }
  std::vector<std::string> ListFileNames(std::string_view prefix, std::string_view suffix) const override {
    ++asked;
    return FileSystem::ListFileNames(prefix, suffix);
  }

  bool WriteAllText(const std::string& path, std::string_view text, Durability durability) override {
    std::unique_lock lock(mutex_);
    ++started;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
    if (full) {
      SetLastError(ENOSPC);
      return false;
    }
    lock.unlock();
    return FileSystem::WriteAllText(path, text, durability);
  }

  void Hold() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void WaitStarted(int n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started >= n; });
  }
  void SetFull(bool f) {
    std::lock_guard lock(mutex_);
    full = f;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  bool full = false;
  int started = 0;
};

struct QueuedFileSystemTest : ::testing::Test {
  QueuedFileSystemTest() {
    Log::SetSink([](Log::Level, std::string_view) {});
  }
  ~QueuedFileSystemTest() override { Log::SetSink({}); }
  TestDir dir;
  GatedDisk disk{dir.path};
  FileSystem plain{dir.path};  // what is really on disk
};

// A write returns while the disk is held up; the file reads back from the
// queue meanwhile, and is on disk once drained.
TEST_F(QueuedFileSystemTest, WriteReturnsAtOnceAndQueuedFilesAreRead) {
  QueuedFileSystem files(disk);
  const std::string a = files.PathOf("parcel_temp_1_p0_p0.txt");
  disk.Hold();
  ASSERT_TRUE(files.WriteAllText(a, "first", FileSystem::Durability::kCached));
  disk.WaitStarted(1);  // the writer is stuck inside the disk's write
  ASSERT_TRUE(files.WriteAllText(a, "second", FileSystem::Durability::kCached));
  EXPECT_TRUE(files.Exists(a));
  EXPECT_TRUE(files.IsTaken(a));
  EXPECT_EQ(files.FileSize(a), 6u);
  EXPECT_EQ(files.ReadAllText(a), "second");
  EXPECT_FALSE(plain.Exists(a));
  EXPECT_EQ(files.PendingCount(), 1u);
  disk.Release();
  ASSERT_TRUE(files.Drain());
  EXPECT_EQ(plain.ReadAllText(a), "second");  // the later write lands last
  EXPECT_EQ(files.PendingCount(), 0u);
}

// Operations that are not queued see the queued writes of their paths
// first, so each file's history is the order it was asked for.
TEST_F(QueuedFileSystemTest, OtherOperationsKeepTheOrderOfEachFile) {
  QueuedFileSystem files(disk);
  const std::string a = files.PathOf("a.txt"), b = files.PathOf("b.txt"), c = files.PathOf("c.txt");
  ASSERT_TRUE(files.WriteAllText(a, "a1", FileSystem::Durability::kCached));
  ASSERT_TRUE(files.Delete(a));
  EXPECT_FALSE(files.Exists(a));
  ASSERT_TRUE(files.WriteAllText(b, "b1", FileSystem::Durability::kCached));
  ASSERT_TRUE(files.Move(b, c));
  ASSERT_TRUE(files.WriteAllText(b, "b2", FileSystem::Durability::kCached));
  ASSERT_TRUE(files.WriteAllText(b, "b3"));  // a lasting write replaces the queued one
  EXPECT_EQ(files.ListFileNames("", ".txt"), (std::vector<std::string>{"b.txt", "c.txt"}));
  ASSERT_TRUE(files.Drain());
  EXPECT_FALSE(plain.Exists(a));
  EXPECT_EQ(plain.ReadAllText(b), "b3");
  EXPECT_EQ(plain.ReadAllText(c), "b1");
}

// A write the disk refuses is not lost while the game runs: it still reads
// back, Drain reports it with the reason and writes it once there is room.
TEST_F(QueuedFileSystemTest, FailedWriteIsKeptAndReported) {
  QueuedFileSystem files(disk);
  const std::string a = files.PathOf("a.txt");
  disk.SetFull(true);
  ASSERT_TRUE(files.WriteAllText(a, "kept", FileSystem::Durability::kCached));
  EXPECT_FALSE(files.Drain());
  EXPECT_EQ(files.LastError(), ENOSPC);
  EXPECT_EQ(files.ReadAllText(a), "kept");
  EXPECT_EQ(files.ListFileNames("", ".txt"), std::vector<std::string>{"a.txt"});
  EXPECT_FALSE(plain.Exists(a));
  disk.SetFull(false);
  EXPECT_TRUE(files.Drain());
  EXPECT_EQ(plain.ReadAllText(a), "kept");
}

// The data directory is listed once: whether a file is there and the
// listings come from that list, kept up to date by every change made
// through the object, without asking the disk again.
TEST_F(QueuedFileSystemTest, KnowsTheDirectoryFromOneListing) {
  ASSERT_TRUE(plain.WriteAllText(plain.PathOf("old.txt"), "old"));
  std::filesystem::create_directory(dir.path + "/sub.txt");
  std::filesystem::create_symlink(dir.path + "/missing", dir.path + "/dangling.txt");
  QueuedFileSystem files(disk);
  const std::string old = files.PathOf("old.txt"), fresh = files.PathOf("new.txt"),
                    moved = files.PathOf("moved.txt");
  EXPECT_TRUE(files.Exists(old));
  EXPECT_FALSE(files.Exists(files.PathOf("sub.txt")));
  EXPECT_TRUE(files.IsTaken(files.PathOf("sub.txt")));
  EXPECT_TRUE(files.IsTaken(files.PathOf("dangling.txt")));
  EXPECT_FALSE(files.Exists(files.PathOf("dangling.txt")));
  EXPECT_FALSE(files.Exists(fresh));
  EXPECT_FALSE(files.ReadAllText(fresh));
  ASSERT_TRUE(files.WriteAllText(fresh, "n", FileSystem::Durability::kCached));
  ASSERT_TRUE(files.Move(old, moved));
  EXPECT_EQ(files.ListFileNames("", ".txt"), (std::vector<std::string>{"moved.txt", "new.txt"}));
  ASSERT_TRUE(files.Delete(fresh));
  EXPECT_FALSE(files.Exists(fresh));
  EXPECT_FALSE(files.Exists(old));
  EXPECT_TRUE(files.Exists(moved));
  EXPECT_EQ(files.ListFileNames("mo", ""), std::vector<std::string>{"moved.txt"});
  EXPECT_EQ(disk.asked, 0);
  // Outside the data directory the disk answers.
  EXPECT_FALSE(files.Exists(dir.path + "/sub.txt/x.txt"));
  EXPECT_EQ(disk.asked, 1);
  ASSERT_TRUE(files.Drain());
  EXPECT_EQ(plain.ListFileNames("", ".txt"), (std::vector<std::string>{"moved.txt"}));
}

// Leaving drains: nothing handed over is dropped at exit.
TEST_F(QueuedFileSystemTest, DestructionWritesEverything) {
  {
    QueuedFileSystem files(disk);
    for (int i = 0; i < 300; ++i)  // rewrites of a queued file replace its content
      ASSERT_TRUE(files.WriteAllText(files.PathOf("f" + std::to_string(i % 40) + ".txt"),
                                     "v" + std::to_string(i), FileSystem::Durability::kCached));
  }
  EXPECT_EQ(plain.ListFileNames("f", ".txt").size(), 40u);
  EXPECT_EQ(plain.ReadAllText(plain.PathOf("f19.txt")), "v299");
  EXPECT_EQ(plain.ReadAllText(plain.PathOf("f0.txt")), "v280");
}

}  // namespace
}  // namespace underdig
