#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace underdig {

struct Image;

// Writes RGBA pictures as PNG without an outside library: the pixel rows go
// into stored (uncompressed) deflate blocks, which every PNG reader accepts.
class PngWriter {
 public:
  // The whole PNG file in memory.
  static std::vector<std::uint8_t> Encode(const Image& image);
  // Writes the file; false (and a log line) when it cannot be written or the image is empty.
  static bool Write(const Image& image, const std::string& path);

  static std::uint32_t Crc32(const std::uint8_t* data, size_t size, std::uint32_t crc = 0);
  static std::uint32_t Adler32(const std::uint8_t* data, size_t size);
};

}  // namespace underdig
