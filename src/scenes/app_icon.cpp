/*
 * Lays one robot frame over the tunnel picture, both cut from the atlas, enlarges the result
 * without smoothing, and writes one PNG per icon size, carrying on past a size that fails.
 */
#include "scenes/app_icon.h"

#include <cassert>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/engine/sprite.h"
#include "platform/log.h"
#include "platform/png_writer.h"
#include "scenes/art.h"

namespace underdig {

namespace {

// src over dst, both 0xRRGGBBAA; dst is opaque.
std::uint32_t Blend(std::uint32_t src, std::uint32_t dst) {
  const std::uint32_t a = src & 0xffu;
  std::uint32_t out = 0xffu;
  for (int shift = 8; shift <= 24; shift += 8) {
    const std::uint32_t s = (src >> shift) & 0xffu, d = (dst >> shift) & 0xffu;
    // Adding 127 rounds to nearest: s = 255, d = 0, a = 128 gives 32767 / 255 = 128.
    out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

Image AppIcon::Make(const Art& art, int size) {
  assert(size > 0 && size % Art::kCellPixels == 0);
  // Needs an atlas that still has its pixels; after DropSharedPixels, Cut would give blank
  // pictures.
  Image cell = art.Cut(*art.Get("spriteDirt_Bg"));
  const Image roby = art.Cut(*art.Get("spriteDigSide_0"));
  for (int y = 0; y < cell.height && y < roby.height; ++y)
    for (int x = 0; x < cell.width && x < roby.width; ++x)
      cell.At(x, y) = Blend(roby.At(x, y), cell.At(x, y));
  Image icon(size, size);
  // Nearest pixel: at size 48, columns 3 to 5 all read cell column 1.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) icon.At(x, y) = cell.At(x * cell.width / size, y * cell.height / size);
  return icon;
}

bool AppIcon::WriteHicolor(const Art& art, const std::string& dir, const std::string& name) {
  bool ok = true;
  for (int size : kSizes) {
    const std::filesystem::path apps =
        std::filesystem::path(dir) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(apps, ec);
    if (ec) {
      Log::Error("AppIcon:WriteHicolor -> cannot make " + apps.string() + " : " + ec.message());
      ok = false;
      continue;
    }
    // Write stands before ok, so an earlier failure cannot short-circuit it.
    ok = PngWriter::Write(Make(art, size), (apps / (name + ".png")).string()) && ok;
  }
  return ok;
}

}  // namespace underdig
