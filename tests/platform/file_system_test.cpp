#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/log.h"
#include "platform/png_writer.h"
#include "platform/queued_file_system.h"
#include "test_dir.h"

namespace underdig {

TEST(FileSystemTest, WriteReadMoveDelete) {
  TestDir dir;
  FileSystem files(dir.path);
  const std::string a = files.PathOf("a.txt"), b = files.PathOf("b.txt");
  EXPECT_FALSE(files.Exists(a));
  EXPECT_FALSE(files.ReadAllText(a).has_value());
  ASSERT_TRUE(files.WriteAllText(a, std::string("x\0y", 3)));
  EXPECT_EQ(*files.ReadAllText(a), std::string("x\0y", 3));
  ASSERT_TRUE(files.WriteAllText(a, "new"));
  EXPECT_EQ(*files.ReadAllText(a), "new");
  EXPECT_FALSE(files.Exists(a + ".tmp"));
  ASSERT_TRUE(files.Move(a, b));
  EXPECT_FALSE(files.Exists(a));
  EXPECT_EQ(*files.ReadAllText(b), "new");
  EXPECT_TRUE(files.Delete(b));
  EXPECT_TRUE(files.Delete(b));  // already gone counts as deleted
  EXPECT_FALSE(files.Move(a, b));
}

TEST(FileSystemTest, ListMatchesFileNamesOnly) {
  // The directory itself carries the prefix; only names inside may match.
  TestDir dir("parcel_temp_");
  FileSystem files(dir.path + "/parcel_temp_x");
  ASSERT_TRUE(files.WriteAllText(files.PathOf("parcel_temp_0_p0_p0.txt"), ""));
  ASSERT_TRUE(files.WriteAllText(files.PathOf("parcel_game_0_p0_p0.txt"), ""));
  ASSERT_TRUE(files.WriteAllText(files.PathOf("parcel_temp_0_p0_p0.txt.bad"), ""));
  EXPECT_EQ(files.ListFileNames("parcel_temp_", ".txt"), std::vector<std::string>{"parcel_temp_0_p0_p0.txt"});
  EXPECT_EQ(files.ListFileNames("", ".txt").size(), 2u);
  EXPECT_EQ(FileSystem::FileNameOf("/a/parcel_temp_b/c.txt"), "c.txt");
}

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Links planted in the data directory (at a target, at the temporary name
// the old writer used, at the log) never make a write land outside it.
TEST(FileSystemTest, PlantedLinksAreReplacedNotWrittenThrough) {
  TestDir outside;
  TestDir dir;
  namespace fs = std::filesystem;
  const std::string victim = outside.path + "/victim";
  std::ofstream(victim) << "precious";
  FileSystem files(dir.path);
  const std::string target = files.PathOf("parcel_temp_0_p0_p0.txt");
  fs::create_symlink(victim, target + ".tmp");
  fs::create_symlink(victim, target);
  ASSERT_TRUE(files.WriteAllText(target, "parcel", FileSystem::Durability::kCached));
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(Slurp(target), "parcel");
  EXPECT_EQ(Slurp(victim), "precious");

  const std::string log = files.PathOf("underdig.log");
  fs::create_symlink(victim, log);
  EXPECT_FALSE(Log::SetFile(log));
  Log::Info("a line that must not reach the victim");
  EXPECT_EQ(Slurp(victim), "precious");
  fs::remove(log);
  EXPECT_TRUE(Log::SetFile(log));
  Log::Info("logged");
  Log::SetFile({});
  EXPECT_EQ(Slurp(log), "logged\n");

  // A dangling link at a screenshot's name: the picture replaces the link.
  const std::string dangling = outside.path + "/created-by-the-game.png";
  const std::string shot = files.PathOf("screenshot-1.png");
  fs::create_symlink(dangling, shot);
  Image image(2, 2);
  ASSERT_TRUE(PngWriter::Write(image, shot));
  EXPECT_FALSE(fs::exists(dangling));
  EXPECT_FALSE(fs::is_symlink(shot));
  EXPECT_EQ(std::distance(fs::directory_iterator(outside.path), fs::directory_iterator()), 1);
  // No temporary file of the writers is left behind either.
  for (const auto& e : fs::directory_iterator(dir.path)) {
    EXPECT_TRUE(!e.path().string().ends_with(".tmp") || e.is_symlink()) << e.path();
  }
}

// A link planted in the data directory at a file's name is never read
// through, by the plain file system nor by the writer thread's: to the game
// it is no file (a parcel there is made anew, a save moves it aside).
TEST(FileSystemTest, ReadsNeverFollowALinkOutOfTheDataDirectory) {
  TestDir outside;
  TestDir dir;
  namespace fs = std::filesystem;
  const std::string secret = outside.path + "/secret";
  std::ofstream(secret) << "not the game's";
  fs::create_symlink(secret, dir.path + "/parcel_game_0_p0_m5.txt");
  fs::create_symlink(outside.path, dir.path + "/parcel_game_0_p0_m15.txt");
  ASSERT_TRUE(FileSystem(dir.path).WriteAllText(dir.path + "/parcel_game_0_p0_m25.txt", "ours"));
  FileSystem plain(dir.path);
  QueuedFileSystem queued(plain);
  for (FileSystem* files : {static_cast<FileSystem*>(&plain), static_cast<FileSystem*>(&queued)}) {
    SCOPED_TRACE(files == &plain ? "plain" : "queued");
    for (const char* name : {"parcel_game_0_p0_m5.txt", "parcel_game_0_p0_m15.txt"}) {
      SCOPED_TRACE(name);
      const std::string link = files->PathOf(name);
      EXPECT_FALSE(files->Exists(link));
      EXPECT_TRUE(files->IsTaken(link));
      EXPECT_EQ(files->ReadAllText(link), std::nullopt);
      EXPECT_EQ(files->FileSize(link), std::nullopt);
    }
    EXPECT_EQ(files->ListFileNames("parcel_", ".txt"), std::vector<std::string>{"parcel_game_0_p0_m25.txt"});
    EXPECT_EQ(files->ReadAllText(files->PathOf("parcel_game_0_p0_m25.txt")), "ours");
  }
  EXPECT_EQ(Slurp(secret), "not the game's");
}

// Every write makes its temporary file anew, so a file already sitting at
// one name (a leftover, or one planted) never receives the text.
TEST(FileSystemTest, TemporaryNamesAreFreshForEveryWrite) {
  TestDir dir;
  FileSystem files(dir.path);
  const std::string target = files.PathOf("a.txt");
  std::ofstream(target + ".tmp") << "leftover";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(files.WriteAllText(target, "v" + std::to_string(i)));
  EXPECT_EQ(Slurp(target), "v2");
  EXPECT_EQ(Slurp(target + ".tmp"), "leftover");
  EXPECT_EQ(files.FileSize(target), 2u);
  EXPECT_EQ(files.FileSize(files.PathOf("missing")), std::nullopt);
}

}  // namespace underdig
