/*
 * Encodes an Image as PNG bytes in memory and saves them through FileSystem. Encode lays the
 * pixels out as rows, wraps the rows in a zlib stream that stores them as they are, and packs that
 * stream into chunks, each closed by a CRC. Write checks the dimensions against the pixel count
 * before encoding; Encode itself takes them as given.
 */
#include "platform/png_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/file_system.h"
#include "platform/image.h"
#include "platform/log.h"

namespace underdig {
namespace {

const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      // One step for each bit of n, lowest bit first, with the polynomial in its bit-reversed
      // form; Crc32 shifts right to match.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void Chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
  // The length counts the data alone, while the CRC also covers the type: IEND has length 0 and a
  // CRC over its four letters.
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutU32(out, PngWriter::Crc32(out.data() + start, out.size() - start));
}

}  // namespace

std::uint32_t PngWriter::Crc32(const std::uint8_t* data, size_t size, std::uint32_t crc) {
  const auto& table = CrcTable();
  // Inverting on the way in and out lets a caller pass an earlier result as crc and carry on with
  // the next bytes as if both were one buffer.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t PngWriter::Adler32(const std::uint8_t* data, size_t size) {
  std::uint32_t a = 1, b = 0;
  for (size_t i = 0; i < size; ++i) {
    // Reducing at each step keeps both sums below 65521, so neither can overflow and each fits its
    // 16-bit half of the result.
    a = (a + data[i]) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

std::vector<std::uint8_t> PngWriter::Encode(const Image& image) {
  // Raw scanlines: filter byte 0, then R G B A per pixel.
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<size_t>(image.height) * (1 + 4 * static_cast<size_t>(image.width)));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = image.At(x, y);
      raw.push_back(static_cast<std::uint8_t>(p >> 24));
      raw.push_back(static_cast<std::uint8_t>(p >> 16));
      raw.push_back(static_cast<std::uint8_t>(p >> 8));
      raw.push_back(static_cast<std::uint8_t>(p));
    }
  }
  // zlib stream of stored blocks, at most 65535 bytes each.
  std::vector<std::uint8_t> z = {0x78, 0x01};
  size_t pos = 0;
  do {
    // 70000 raw bytes make a block of 65535 with flag 0 and one of 4465 with flag 1. The flag
    // marks the final block, and exactly one must carry it.
    const size_t len = std::min<size_t>(65535, raw.size() - pos);
    const bool last = pos + len == raw.size();
    z.push_back(last ? 1 : 0);
    // Stored blocks give the length low byte first, then its complement, unlike the
    // high-byte-first numbers PutU32 writes.
    z.push_back(static_cast<std::uint8_t>(len));
    z.push_back(static_cast<std::uint8_t>(len >> 8));
    z.push_back(static_cast<std::uint8_t>(~len));
    z.push_back(static_cast<std::uint8_t>(~len >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + len));
    pos += len;
  } while (pos < raw.size());
  // The checksum covers the raw rows only, not the block headers added around them.
  PutU32(z, Adler32(raw.data(), raw.size()));

  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> ihdr;
  PutU32(ihdr, static_cast<std::uint32_t>(image.width));
  PutU32(ihdr, static_cast<std::uint32_t>(image.height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

bool PngWriter::Write(const Image& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    Log::Error("PngWriter:Write -> empty or inconsistent image for : " + path);
    return false;
  }
  // Written under a fresh name beside the target and renamed over it, so a
  // failed write never leaves a torn picture and a planted link is replaced,
  // not written through.
  const std::vector<std::uint8_t> bytes = Encode(image);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!FileSystem::WriteReplacing(path, text, FileSystem::Durability::kCached)) {
    Log::Error("PngWriter:Write -> cannot write : " + path);
    return false;
  }
  return true;
}

}  // namespace underdig
