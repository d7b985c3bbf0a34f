#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace underdig {

// RGBA pixels, row by row from the top, one std::uint32_t per pixel packed as
// 0xRRGGBBAA. Art is generated into these; a host turns them into textures.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  Image() = default;
  Image(int w, int h, std::uint32_t fill = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
  std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace underdig
