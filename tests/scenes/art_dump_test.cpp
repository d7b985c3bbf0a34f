/*
 * Dumps the shared art into a temporary directory and reads the PNG files back, comparing each
 * picture's size with its sprite; a second test expects failure when the target directory cannot
 * be created.
 */
#include "scenes/art_dump.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scenes/art.h"
#include "test_dir.h"

namespace underdig {
namespace {

TEST(ArtDump, WritesEveryPictureAndAContactSheet) {
  TestDir dir;
  const std::string out = dir.path + "/art";  // created by the dump
  ASSERT_TRUE(DumpArt(out));
  const Art& art = Art::Shared();
  for (const engine::Sprite* s : art.All()) {
    SDL_Surface* img = IMG_Load((out + "/" + s->name + ".png").c_str());
    ASSERT_NE(img, nullptr) << s->name;
    EXPECT_EQ(img->w, s->w);
    EXPECT_EQ(img->h, s->h);
    SDL_FreeSurface(img);
  }
  SDL_Surface* sheet = IMG_Load((out + "/contact_sheet.png").c_str());
  ASSERT_NE(sheet, nullptr);
  // Four times the widest picture fits on the sheet.
  EXPECT_GE(sheet->w, art.Get("spriteSky")->w * 4);
  SDL_FreeSurface(sheet);
}

TEST(ArtDump, FailsWhenTheDirectoryCannotBeMade) {
  TestDir dir;
  const std::string file = dir.path + "/plain_file";
  // The temporary stream closes at the end of this statement, leaving a regular file where the
  // dump would need a parent directory.
  std::ofstream(file) << "x";
  EXPECT_FALSE(DumpArt(file + "/art"));
}

}  // namespace
}  // namespace underdig
