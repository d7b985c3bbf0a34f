/*
 * Exports the shared atlas for viewing outside the game. DumpArt makes the folder, writes each
 * sprite as its own PNG, then has ContactSheet lay them all out on one opaque sheet. ContactSheet
 * places first and paints second, because the sheet's height is known only after the last row.
 */
#include "scenes/art_dump.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/engine/sprite.h"
#include "platform/log.h"
#include "platform/png_writer.h"
#include "scenes/art.h"

namespace underdig {
namespace {

constexpr int kScale = 4;
constexpr int kGap = 8;  // sheet pixels between pictures
constexpr int kSheetWidth = 1600;

// Grey checks behind the pictures so transparency shows.
std::uint32_t Check(int x, int y) { return ((x / 8 + y / 8) % 2) ? 0x3a3a44ffu : 0x2e2e36ffu; }

// Expects straight alpha in src and an opaque dst, since the result is always opaque: 200 at alpha
// 128 over 46 gives (200*128 + 46*127) / 255 = 123.
std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
  const unsigned a = src & 0xff;
  if (a == 255) return src;
  if (a == 0) return dst;
  auto ch = [&](int shift) {
    const unsigned s = (src >> shift) & 0xff, d = (dst >> shift) & 0xff;
    return ((s * a + d * (255 - a)) / 255) << shift;
  };
  return ch(24) | ch(16) | ch(8) | 0xffu;
}

engine::Image ContactSheet(const Art& art) {
  // Shelf layout of the scaled pictures, then paint them.
  struct Place {
    const engine::Sprite* s;
    int x, y;
  };
  std::vector<Place> places;
  int x = kGap, y = kGap, rowH = 0, width = 0;
  for (const engine::Sprite* s : art.All()) {
    const int w = s->w * kScale, h = s->h * kScale;
    // A 16 pixel sprite takes 64 + 8, so 22 fit in a row. The x > kGap test keeps an overwide
    // picture from wrapping off an empty row; it widens the sheet instead.
    if (x + w + kGap > kSheetWidth && x > kGap) {
      x = kGap;
      y += rowH + kGap;
      rowH = 0;
    }
    places.push_back({s, x, y});
    x += w + kGap;
    width = std::max(width, x);
    rowH = std::max(rowH, h);
  }
  engine::Image sheet(std::max(width, 1), y + rowH + kGap);
  for (int j = 0; j < sheet.height; ++j)
    for (int i = 0; i < sheet.width; ++i) sheet.At(i, j) = Check(i, j);
  for (const Place& p : places) {
    const engine::Image img = art.Cut(*p.s);
    for (int j = 0; j < img.height * kScale; ++j)
      for (int i = 0; i < img.width * kScale; ++i) {
        std::uint32_t& d = sheet.At(p.x + i, p.y + j);
        d = Over(img.At(i / kScale, j / kScale), d);
      }
  }
  return sheet;
}

}  // namespace

bool DumpArt(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    Log::Error("DumpArt -> cannot create directory : " + dir);
    return false;
  }
  const Art& art = Art::Shared();
  bool ok = true;
  // Write stands before && ok, so one failure doesn't skip the remaining files.
  for (const engine::Sprite* s : art.All())
    ok = PngWriter::Write(art.Cut(*s), (std::filesystem::path(dir) / (s->name + ".png")).string()) && ok;
  ok = PngWriter::Write(ContactSheet(art), (std::filesystem::path(dir) / "contact_sheet.png").string()) && ok;
  return ok;
}

}  // namespace underdig
