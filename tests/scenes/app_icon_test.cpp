/*
 * Checks the app icon composed from the shared art, first as pixels in memory, then as PNG files
 * on disk. The 16-pixel icon is compared with the robot and soil pictures, then serves as the
 * reference for every larger size. The disk test covers a complete write and a blocked one.
 */
#include "scenes/app_icon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scenes/art.h"
#include "test_dir.h"

namespace underdig {
namespace {

TEST(AppIconTest, EverySizeIsTheSameOpaquePictureInEvenBlocks) {
  const Art& art = Art::Shared();
  const Image base = AppIcon::Make(art, 16);
  const Image roby = art.Cut(*art.Get("spriteDigSide_0"));
  const Image dirt = art.Cut(*art.Get("spriteDirt_Bg"));
  int robyPixels = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(base.At(x, y) & 0xffu, 0xffu) << x << "," << y;  // a desktop shows no holes
      // Robot pixels with partial alpha match neither branch, so for them only the icon's opacity
      // is checked.
      if ((roby.At(x, y) & 0xffu) == 0xffu) {
        EXPECT_EQ(base.At(x, y), roby.At(x, y));
        ++robyPixels;
      } else if ((roby.At(x, y) & 0xffu) == 0) {
        EXPECT_EQ(base.At(x, y), dirt.At(x, y));
      }
    }
  }
  EXPECT_GT(robyPixels, 64);  // the robot is the picture, not a speck on it
  for (int size : AppIcon::kSizes) {
    const Image icon = AppIcon::Make(art, size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    // This mapping needs sizes that are multiples of 16: at 32 a block is 2 pixels, so x = 31
    // reads base column 15.
    const int block = size / 16;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) ASSERT_EQ(icon.At(x, y), base.At(x / block, y / block)) << size;
  }
}

TEST(AppIconTest, WritesTheHicolorTree) {
  TestDir dir;
  ASSERT_TRUE(AppIcon::WriteHicolor(Art::Shared(), dir.path + "/hicolor", "org.example.Game"));
  for (int size : AppIcon::kSizes) {
    const std::string n = std::to_string(size);
    EXPECT_TRUE(
        std::filesystem::is_regular_file(dir.path + "/hicolor/" + n + "x" + n + "/apps/org.example.Game.png"))
        << size;
  }
  // A folder in the way of a size fails the whole write.
  TestDir blocked;
  std::filesystem::create_directories(blocked.path + "/hicolor");
  // Here x.png is itself a directory, so no icon file can be written under that name.
  std::filesystem::create_directories(blocked.path + "/hicolor/16x16/apps/x.png");
  EXPECT_FALSE(AppIcon::WriteHicolor(Art::Shared(), blocked.path + "/hicolor", "x"));
}

}  // namespace
}  // namespace underdig
