#include "platform/file_system.h"

#include <gtest/gtest.h>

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

}  // namespace underdig
