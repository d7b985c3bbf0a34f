#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace underdig::engine {

// RGBA pixels, row by row from the top, one std::uint32_t per pixel packed as
// 0xRRGGBBAA. Art is generated into these; a host turns them into textures.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  Image() = default;
  Image(int w, int h, std::uint32_t fill = 0)
      : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  std::uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A picture: a rectangle of one texture (an Image the host uploaded). Game
// classes hold `const Sprite*` as opaque handles and never read the pixels.
struct Sprite {
  std::string name;
  int texture = -1;                ///< index of the texture (atlas page) in the host's list
  int x = 0, y = 0, w = 0, h = 0;  ///< pixel rectangle in that texture
  float pixelsPerUnit = 16.0f;     ///< world size is w / pixelsPerUnit by h / pixelsPerUnit units
  float pivotX = 0.5f;             ///< 0 left .. 1 right; the object's position sits at the pivot
  float pivotY = 0.5f;             ///< 0 bottom .. 1 top
};

}  // namespace underdig::engine
