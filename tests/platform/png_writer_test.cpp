/*
 * Writes images with PngWriter and decodes them again with SDL_image, so the writer is checked by
 * a separate implementation. The two checksums are also tested directly, and so are the images and
 * paths that Write has to refuse.
 */
#include "platform/png_writer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/sprite.h"
#include "test_dir.h"

namespace underdig {
namespace {

// Reads a PNG back through SDL_image as 0xRRGGBBAA pixels.
engine::Image Load(const std::string& path) {
  // Failure returns this empty image, which the caller's size check then reports.
  engine::Image out;
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return out;
  // RGBA8888 is a packed 32-bit format with red in the high byte, so each pixel matches 0xRRGGBBAA
  // on any byte order.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return out;
  out = engine::Image(s->w, s->h);
  // Copied row by row because the surface's pitch may be larger than 4 * w.
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&out.At(0, y), static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch, 4 * s->w);
  SDL_FreeSurface(s);
  return out;
}

TEST(PngWriter, ChecksumsMatchKnownValues) {
  const std::string check = "123456789", wiki = "Wikipedia";
  EXPECT_EQ(PngWriter::Crc32(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xCBF43926u);
  EXPECT_EQ(PngWriter::Adler32(reinterpret_cast<const std::uint8_t*>(wiki.data()), wiki.size()), 0x11E60398u);
}

TEST(PngWriter, ReadsBackPixelForPixel) {
  TestDir dir;
  // 1x1, an odd size, and one whose data needs several stored blocks.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{300, 90}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    engine::Image img(w, h);
    // Each channel mixes x and y differently, so swapped channels or axes show: pixel (1, 2) is
    // red 39, green 22, blue 3, alpha 7.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        img.At(x, y) = (static_cast<std::uint32_t>(x * 37 + y) & 0xff) << 24 |
                       (static_cast<std::uint32_t>(y * 11) & 0xff) << 16 |
                       (static_cast<std::uint32_t>(x ^ y) & 0xff) << 8 |
                       static_cast<std::uint32_t>((x + y * 3) & 0xff);
    const std::string path = dir.path + "/p.png";
    ASSERT_TRUE(PngWriter::Write(img, path));
    const engine::Image back = Load(path);
    ASSERT_EQ(back.width, w) << IMG_GetError();
    ASSERT_EQ(back.height, h);
    EXPECT_EQ(back.pixels, img.pixels);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  }
}

TEST(PngWriter, RefusesEmptyImagesAndUnwritablePaths) {
  TestDir dir;
  EXPECT_FALSE(PngWriter::Write(engine::Image(), dir.path + "/empty.png"));
  EXPECT_FALSE(PngWriter::Write(engine::Image(2, 2), dir.path + "/missing/dir/x.png"));
  engine::Image broken(4, 4);
  // Three pixels are left where 4 x 4 needs 16.
  broken.pixels.resize(3);
  EXPECT_FALSE(PngWriter::Write(broken, dir.path + "/broken.png"));
}

}  // namespace
}  // namespace underdig
